// Terminfo strings and expanders for the screen writer.
#include "platform/term_caps.h"

#include <curses.h>
#include <term.h>

#include <cstring>
#include <string>

namespace xov::platform {
namespace {

// A terminfo string without its padding marks ($<5>), which only tputs
// understands.
std::string WithoutPadding(const char* value) {
  std::string out;
  for (const char* p = value; *p != '\0'; ++p) {
    if (p[0] == '$' && p[1] == '<') {
      const char* close = std::strchr(p, '>');
      if (close != nullptr) {
        p = close;
        continue;
      }
    }
    out += *p;
  }
  return out;
}

// A string or flag of the current description, found in its own table of
// names: tigetstr and tigetflag build a hash table on their first use and
// crash when they get no memory for it.
const char* StringField(const char* name) {
  if (cur_term == nullptr) return nullptr;
  for (size_t i = 0; i < STRCOUNT && strnames[i] != nullptr; ++i)
    if (std::strcmp(strnames[i], name) == 0) return CUR Strings[i];
  return nullptr;
}
bool FlagField(const char* name) {
  if (cur_term == nullptr) return false;
  for (size_t i = 0; i < BOOLCOUNT && boolnames[i] != nullptr; ++i)
    if (std::strcmp(boolnames[i], name) == 0) return CUR Booleans[i] > 0;
  return false;
}

std::function<std::string(int)> OneParameter(const char* name) {
  std::string format = CapabilityText(name);
  if (format.empty()) return {};
  return [format](int n) { return WithoutPadding(tiparm(format.c_str(), n)); };
}

bool IsSgr(const std::string& seq) {
  if (seq.size() < 3 || seq.compare(0, 2, "\x1b[") != 0 || seq.back() != 'm') return false;
  return seq.find_first_not_of("0123456789;", 2) == seq.size() - 1;
}

}  // namespace

std::string CapabilityText(const char* name) {
  const char* value = StringField(name);
  if (value == nullptr || value == reinterpret_cast<char*>(-1)) return {};
  return WithoutPadding(value);
}

TermCaps CurrentTermCaps(bool utf8, bool newline_returns) {
  TermCaps caps;
  std::string cup = CapabilityText("cup");
  // The ECMA-48 form takes a left-out column as the first one.
  bool ecma = cup == "\x1b[%i%p1%d;%p2%dH";
  caps.cup = [cup, ecma](int row, int col) {
    if (ecma && col == 0)
      return row == 0 ? std::string("\x1b[H") : "\x1b[" + std::to_string(row + 1) + "H";
    return WithoutPadding(tiparm(cup.c_str(), row, col));
  };
  caps.hpa = OneParameter("hpa");
  caps.vpa = OneParameter("vpa");
  caps.cuf = OneParameter("cuf");
  caps.cub = OneParameter("cub");
  caps.cuu = OneParameter("cuu");
  caps.cud = OneParameter("cud");
  caps.il = OneParameter("il");
  caps.dl = OneParameter("dl");
  caps.setaf = OneParameter("setaf");
  caps.setab = OneParameter("setab");
  caps.home = CapabilityText("home");
  caps.cr = CapabilityText("cr");
  caps.cuf1 = CapabilityText("cuf1");
  caps.cub1 = CapabilityText("cub1");
  caps.cuu1 = CapabilityText("cuu1");
  caps.cud1 = CapabilityText("cud1");
  if (newline_returns && caps.cud1 == "\n") caps.cud1.clear();
  caps.el = CapabilityText("el");
  caps.clear = CapabilityText("clear");
  caps.il1 = CapabilityText("il1");
  caps.dl1 = CapabilityText("dl1");
  caps.sgr0 = CapabilityText("sgr0");
  caps.bold = CapabilityText("bold");
  caps.rev = CapabilityText("rev");
  caps.bce = FlagField("bce");
  caps.am = FlagField("am");
  caps.xenl = FlagField("xenl");
  caps.utf8 = utf8;
  // Where every attribute and colour is an SGR sequence, they can be sent
  // as one.
  caps.ansi = !caps.bold.empty() && IsSgr(caps.bold) && !caps.rev.empty() && IsSgr(caps.rev);
  for (auto& set : {caps.setaf, caps.setab})
    if (set)
      for (int c : {0, 7, 8, 15}) caps.ansi = caps.ansi && IsSgr(set(c));
  return caps;
}

std::optional<TermCaps> TermCapsOf(const std::string& name, bool utf8, bool newline_returns) {
  TERMINAL* saved = cur_term;
  int err = 0;
  std::optional<TermCaps> caps;
  if (setupterm(name.c_str(), -1, &err) == OK) {
    caps = CurrentTermCaps(utf8, newline_returns);
    del_curterm(cur_term);
  }
  set_curterm(saved);
  return caps;
}

}  // namespace xov::platform
