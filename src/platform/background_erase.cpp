// Background-colour erase under tmux: the pane check and the description
// that says so.
#include "platform/background_erase.h"

#include <curses.h>
#include <term.h>
#include <unistd.h>

#include <array>
#include <charconv>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <vector>

namespace xov::platform {
namespace {

// Descriptions that differ from their counterpart in bce alone, or also
// in capabilities the program never uses (tmux's status line, italics,
// standout); SameDrawing checks that on the entries installed.
constexpr std::array<std::pair<std::string_view, std::string_view>, 5> kErasing = {{
    {"tmux-256color", "screen-256color-bce"},
    {"screen-256color", "screen-256color-bce"},
    {"tmux", "screen-bce"},
    {"screen", "screen-bce"},
    {"screen-16color", "screen-16color-bce"},
}};

// What curses sends while drawing, scrolling, erasing and switching modes.
constexpr const char* kStrings[] = {
    "cup",   "hpa",  "vpa",   "home",  "cr",    "nel",   "cuf",   "cuf1", "cub",  "cub1",  "cuu",
    "cuu1",  "cud",  "cud1",  "el",    "el1",   "ed",    "clear", "ech",  "rep",  "il",    "il1",
    "dl",    "dl1",  "ind",   "indn",  "ri",    "rin",   "csr",   "ich",  "ich1", "dch",   "dch1",
    "smir",  "rmir", "sgr0",  "bold",  "rev",   "dim",   "blink", "smul", "rmul", "setaf", "setab",
    "setf",  "setb", "op",    "oc",    "initc", "smcup", "rmcup", "smkx", "rmkx", "cnorm", "civis",
    "cvvis", "bel",  "flash", "smacs", "rmacs", "enacs", "acsc",  "smam", "rmam", "ht",    "cbt",
};
constexpr const char* kFlags[] = {"am", "xenl", "msgr", "bw", "mir", "npc", "ccc", "xon", "nxon"};
constexpr const char* kNumbers[] = {"colors", "pairs", "cols", "lines", "it", "xmc"};

struct Drawing {
  std::vector<std::optional<std::string>> strings;
  std::vector<std::string> sgr;  // `sgr` for every attribute the program may set
  std::vector<int> flags, numbers;
  bool operator==(const Drawing&) const = default;
};

std::optional<std::string> StringCap(const char* name) {
  char* value = tigetstr(name);
  if (value == nullptr || value == reinterpret_cast<char*>(-1)) return std::nullopt;
  return std::string(value);
}

// The description's drawing, or nullopt when it cannot be loaded.
std::optional<Drawing> Load(const std::string& name) {
  int err = 0;
  if (setupterm(name.c_str(), -1, &err) != OK) return std::nullopt;
  Drawing d;
  for (const char* s : kStrings) d.strings.push_back(StringCap(s));
  for (const char* f : kFlags) d.flags.push_back(tigetflag(f));
  for (const char* n : kNumbers) d.numbers.push_back(tigetnum(n));
  // sgr's parameters: standout, underline, reverse, blink, dim, bold,
  // invisible, protect, alternate charset. Standout and invisible are never
  // set (tmux's entry means italics by standout); every other one is tried.
  if (auto sgr = StringCap("sgr")) {
    for (int bits = 0; bits < 1 << 7; ++bits) {
      auto p = [bits](int i) { return (bits >> i) & 1; };
      d.sgr.emplace_back(tiparm(sgr->c_str(), 0, p(0), p(1), p(2), p(3), p(4), 0, p(5), p(6)));
    }
  }
  del_curterm(cur_term);
  return d;
}

// The parent of process `pid`, from /proc; -1 when unknown.
long ParentOf(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // "pid (name) state ppid ...": the name may hold anything, so read after
  // its last ')'.
  size_t close = stat.rfind(')');
  if (close == std::string::npos || close + 4 > stat.size()) return -1;
  const char* p = stat.c_str() + close + 4;  // past ") S "
  long ppid = -1;
  std::from_chars(p, stat.c_str() + stat.size(), ppid);
  return ppid;
}

}  // namespace

bool TmuxPaneOf(std::string_view tmux_env, long session_leader_parent) {
  size_t first = tmux_env.find(',');
  if (first == std::string_view::npos || session_leader_parent <= 0) return false;
  std::string_view rest = tmux_env.substr(first + 1);
  size_t second = rest.find(',');
  if (second == std::string_view::npos || second == 0) return false;
  long pid = 0;
  auto [end, ec] = std::from_chars(rest.data(), rest.data() + second, pid);
  return ec == std::errc() && end == rest.data() + second && pid == session_leader_parent;
}

std::string BackgroundErasing(std::string_view term) {
  for (auto [plain, erasing] : kErasing)
    if (term == plain) return std::string(erasing);
  return {};
}

bool SameDrawing(const std::string& a, const std::string& b) {
  TERMINAL* saved = cur_term;
  auto da = Load(a), db = Load(b);
  set_curterm(saved);
  return da && db && *da == *db;
}

std::string DescriptionToLoad() {
  const char* term = std::getenv("TERM");
  const char* tmux = std::getenv("TMUX");
  if (term == nullptr || tmux == nullptr) return {};
  std::string erasing = BackgroundErasing(term);
  if (erasing.empty()) return {};
  pid_t session = tcgetsid(STDOUT_FILENO);
  if (session <= 0 || !TmuxPaneOf(tmux, ParentOf(session))) return {};
  return SameDrawing(term, erasing) ? erasing : std::string();
}

}  // namespace xov::platform
