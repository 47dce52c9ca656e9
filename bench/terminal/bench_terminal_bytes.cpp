// Terminal-bytes benchmark: the bytes the program writes to an 80 x 25
// xterm-256color pseudo-terminal per key on a 1,000,000-entry index, beside
// `less` on the same file in the same run; the first screen, a move, a
// page, Ctrl-L and a resize under xterm-256color, tmux-256color (in a tmux
// pane and out of one), screen-256color and linux at 80 x 25 and 200 x 60,
// beside less; and the time from starting the program to its first screen,
// beside the plain load time of bench_load.
//
//   bench_terminal_bytes [--presses N] [--runs N] [--keep] [--gen GEN.py] [--before XOV]
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "first_screen.h"
#include "harness/pty_session.h"
#include "index_generator.h"
#include "stats.h"
#include "support/flat_index.h"
#include "support/scratch_dir.h"

namespace xov::bench {
namespace {

using test_support::ScratchDir;
using test_support::WriteFlatIndex;

using e2e::PtyOptions;
using e2e::PtySession;

// Keys as an xterm in application cursor mode sends them (curses and less
// both turn that mode on).
constexpr const char* kUp = "\x1bOA";
constexpr const char* kDown = "\x1bOB";
constexpr const char* kPgDn = "\x1b[6~";

constexpr int kQuietMs = 80;  // output that pauses this long is complete

struct Options {
  int presses = 10;
  int runs = 5;
  bool keep = false;
  std::string gen;     // an archive-shaped generator, run as python3 GEN N OUT --seed 1
  std::string before;  // an earlier build's xov, measured beside this one in the table
};

PtyOptions Xov(const std::string& dir) {
  return PtyOptions{{e2e::BuiltProgram("xov"), "00index.txt"}, "xterm-256color", 80, 25, dir, {}};
}

// The entry count the status line shows ("Pos: 1/N"), or -1.
long ShownCount(const PtySession& s) {
  std::string row = s.RowText(s.Rows());
  size_t slash = row.find('/');
  return slash == std::string::npos ? -1 : std::atol(row.c_str() + slash + 1);
}

// Sends a key and returns the bytes written in answer to it.
double BytesFor(PtySession& s, const char* key) {
  s.ResetByteCount();
  s.Send(key);
  if (!s.WaitSettled(kQuietMs, 10000)) throw std::runtime_error("the output never settled");
  return static_cast<double>(s.BytesReceived());
}

void Untimed(PtySession& s, const char* key, int times = 1) {
  for (int i = 0; i < times; ++i) BytesFor(s, key);
}

struct Row {
  std::string what;
  std::vector<double> bytes;
  double target = -1;  // -1: no target
};

void PrintRows(const char* title, const std::vector<Row>& rows) {
  std::printf("%s\n", title);
  std::printf("  %-44s %7s %9s %6s %6s  %s\n", "key", "presses", "mean B", "min", "max", "target");
  for (const Row& r : rows) {
    if (r.bytes.empty()) {
      std::printf("  %-44s %7s\n", r.what.c_str(), "-");
      continue;
    }
    double lo = *std::min_element(r.bytes.begin(), r.bytes.end());
    std::string verdict;
    if (r.target >= 0)
      verdict = "<= " + std::to_string(static_cast<int>(r.target)) +
                (Mean(r.bytes) <= r.target && Max(r.bytes) <= r.target ? " ok" : " MISSED");
    std::printf("  %-44s %7zu %9.1f %6.0f %6.0f  %s\n", r.what.c_str(), r.bytes.size(),
                Mean(r.bytes), lo, Max(r.bytes), verdict.c_str());
  }
  std::printf("\n");
}

// The program on the index in `dir`: each kind of move, pressed as often as
// the root's entries allow, up to `presses`.
std::vector<Row> MeasureXov(const std::string& dir, int presses) {
  PtySession s(Xov(dir));
  if (!FirstScreenUp(s) || !s.WaitSettled(kQuietMs * 2, 10000))
    throw std::runtime_error("xov showed no first screen:\n" + s.ScreenText());
  const long count = ShownCount(s);
  const int list_rows = s.Rows() - 1, page = list_rows - 1;
  std::vector<Row> rows = {{"unchanged screen (Up on the first entry)", {}, 0},
                           {"move within the page (Down, Up)", {}, 250},
                           {"one-row scroll (Down from the bottom row)", {}, 400},
                           {"page down (PgDn, a whole new page)", {}, 2200}};
  for (int i = 0; i < presses; ++i) rows[0].bytes.push_back(BytesFor(s, kUp));
  // Down then back up over the same rows.
  int within = static_cast<int>(std::min<long>({presses, count - 1, list_rows - 1}));
  for (int i = 0; i < within; ++i) rows[1].bytes.push_back(BytesFor(s, kDown));
  for (int i = 0; i < within; ++i) rows[1].bytes.push_back(BytesFor(s, kUp));
  // To the bottom row, then each Down scrolls.
  long cur = 0;
  Untimed(s, kDown, static_cast<int>(std::min<long>(list_rows - 1, count - 1)));
  cur = std::min<long>(list_rows - 1, count - 1);
  for (int i = 0; i < presses && cur + 1 < count; ++i, ++cur)
    rows[2].bytes.push_back(BytesFor(s, kDown));
  // The bar stays on the bottom row: every full PgDn shows a new page.
  for (int i = 0; i < presses && cur + page < count; ++i, cur += page)
    rows[3].bytes.push_back(BytesFor(s, kPgDn));
  s.Send("\x1b");
  s.WaitExit(3000);
  rows.insert(rows.begin(), Row{"(entries in the root: " + std::to_string(count) + ")", {}});
  return rows;
}

// less on the same file: a line down, a page down, and a key that moves
// nothing (up at the top).
std::vector<Row> MeasureLess(const std::string& less, const std::string& file, int presses) {
  PtyOptions o{
      {less, file}, "xterm-256color",
      80,           25,
      "",           {{"LESS", ""}, {"LESSOPEN", ""}, {"LESSCLOSE", ""}, {"LESSHISTFILE", "-"}}};
  PtySession s(o);
  if (!s.WaitSettled(300, 10000)) throw std::runtime_error("less never settled");
  std::vector<Row> rows = {{"up at the top (k)", {}},
                           {"one-line scroll (j)", {}},
                           {"one-line scroll (Down)", {}},
                           {"page down (space)", {}},
                           {"page down (PgDn)", {}}};
  for (int i = 0; i < presses; ++i) rows[0].bytes.push_back(BytesFor(s, "k"));
  for (int i = 0; i < presses; ++i) rows[1].bytes.push_back(BytesFor(s, "j"));
  for (int i = 0; i < presses; ++i) rows[2].bytes.push_back(BytesFor(s, kDown));
  for (int i = 0; i < presses; ++i) rows[3].bytes.push_back(BytesFor(s, " "));
  for (int i = 0; i < presses; ++i) rows[4].bytes.push_back(BytesFor(s, kPgDn));
  s.Send("q");
  s.WaitExit(3000);
  return rows;
}

// The terminals of the table by terminal type. A tmux pane is a session
// the tmux server that TMUX names started; here this process starts the
// program's session, so a TMUX naming it makes the program a pane, as
// tmux's own panes are.
struct TermKind {
  const char* label;
  const char* term;
  bool pane;
};
constexpr TermKind kTerms[] = {
    {"xterm-256color", "xterm-256color", false},
    {"tmux-256color pane", "tmux-256color", true},
    {"tmux-256color no pane", "tmux-256color", false},
    {"screen-256color", "screen-256color", false},
    {"linux", "linux", false},
};

std::vector<std::pair<std::string, std::string>> PaneEnv(bool pane) {
  if (!pane) return {{"TMUX", ""}};
  return {{"TMUX", "/tmp/tmux-bench/default," + std::to_string(getpid()) + ",0"}};
}

// One run's figures; -1 where the index gives no such key.
struct Figures {
  double first = -1, move = -1, page = -1, page_top = -1, ctrl_l = -1, resize = -1;
};

// Bytes until the output has been quiet after a size change by one row.
double ResizeBytes(PtySession& s) {
  s.ResetByteCount();
  s.Resize(s.Cols(), s.Rows() + 1);
  if (!s.WaitSettled(kQuietMs * 2, 10000)) throw std::runtime_error("the output never settled");
  return static_cast<double>(s.BytesReceived());
}

// The mean of `times` presses of `key`, or -1 for none.
double MeanBytes(PtySession& s, const char* key, long times) {
  std::vector<double> bytes;
  for (long i = 0; i < times; ++i) bytes.push_back(BytesFor(s, key));
  return bytes.empty() ? -1 : Mean(bytes);
}

// The first screen, moves within the page (Down, then Up as often), PgDn
// from the first entry to the last, Ctrl-L and a resize on the generated
// index; page downs that each show a whole new page on the flat one (the
// generated root is too short for them).
Figures XovFigures(const std::string& xov, const std::string& gen_dir, const std::string& flat_dir,
                   const TermKind& t, int cols, int rows, int presses) {
  Figures f;
  {
    PtySession s(PtyOptions{{xov, "00index.txt"}, t.term, cols, rows, gen_dir, PaneEnv(t.pane)});
    if (!FirstScreenUp(s) || !s.WaitSettled(kQuietMs * 2, 10000))
      throw std::runtime_error("xov showed no first screen:\n" + s.ScreenText());
    f.first = static_cast<double>(s.BytesReceived());
    long within = std::min<long>({presses, ShownCount(s) - 1, rows - 2});
    std::vector<double> moves;
    for (long i = 0; i < within; ++i) moves.push_back(BytesFor(s, kDown));
    for (long i = 0; i < within; ++i) moves.push_back(BytesFor(s, kUp));
    if (!moves.empty()) f.move = Mean(moves);
    // PgDn from the first entry, each press until the last entry: the bar
    // moves, then the list scrolls by what is left.
    std::vector<double> pages;
    for (long at = 0, count = ShownCount(s); at + 1 < count;
         at = std::min(count - 1, at + rows - 2))
      pages.push_back(BytesFor(s, kPgDn));
    if (!pages.empty()) f.page_top = Mean(pages);
    f.ctrl_l = BytesFor(s, "\x0c");
    f.resize = ResizeBytes(s);
    s.Send("\x1b");
    s.WaitExit(3000);
  }
  PtySession s(PtyOptions{{xov, "00index.txt"}, t.term, cols, rows, flat_dir, PaneEnv(t.pane)});
  if (!FirstScreenUp(s) || !s.WaitSettled(kQuietMs * 2, 10000))
    throw std::runtime_error("xov showed no first screen on the flat index");
  Untimed(s, kDown, rows - 2);  // the bar to the bottom row
  f.page = MeanBytes(s, kPgDn, presses);
  s.Send("\x1b");
  s.WaitExit(3000);
  return f;
}

// less on the generated file: its first screen, a line down (j), a page
// down (space), Ctrl-L and a resize.
Figures LessFigures(const std::string& less, const std::string& file, const char* term, int cols,
                    int rows, int presses) {
  PtyOptions o{
      {less, file}, term,
      cols,         rows,
      "",           {{"LESS", ""}, {"LESSOPEN", ""}, {"LESSCLOSE", ""}, {"LESSHISTFILE", "-"}}};
  PtySession s(o);
  if (!s.WaitSettled(300, 10000)) throw std::runtime_error("less never settled");
  Figures f;
  f.first = static_cast<double>(s.BytesReceived());
  f.move = MeanBytes(s, "j", presses);
  f.page = MeanBytes(s, " ", presses);
  f.ctrl_l = BytesFor(s, "\x0c");
  f.resize = ResizeBytes(s);
  s.Send("q");
  s.WaitExit(3000);
  return f;
}

// Median of the runs, with their range when they differ.
std::string Cell(const std::vector<double>& runs) {
  std::vector<double> v;
  for (double x : runs)
    if (x >= 0) v.push_back(x);
  if (v.empty()) return "-";
  char text[64];
  double lo = *std::min_element(v.begin(), v.end()), hi = Max(v);
  if (hi - lo < 0.5)
    std::snprintf(text, sizeof text, "%.0f", Median(v));
  else
    std::snprintf(text, sizeof text, "%.0f (%.0f-%.0f)", Median(v), lo, hi);
  return text;
}

// The byte table: for each size, the program under each terminal type,
// then less, each figure the median of `runs` runs.
void TerminalTable(const std::string& gen_dir, const std::string& flat_dir,
                   const std::optional<std::string>& less, const std::string& gen_file,
                   const Options& opt) {
  const int runs = opt.runs, presses = opt.presses;
  constexpr double Figures::*kFields[] = {&Figures::first,    &Figures::move,   &Figures::page,
                                          &Figures::page_top, &Figures::ctrl_l, &Figures::resize};
  constexpr const char* kNames[] = {"first screen",  "move (less: j)", "page (less: space)",
                                    "PgDn from top", "Ctrl-L",         "resize by a row"};
  for (auto [cols, rows] : {std::pair{80, 25}, std::pair{200, 60}}) {
    std::vector<std::string> labels;
    std::vector<std::vector<Figures>> columns;
    std::vector<std::pair<std::string, std::string>> builds = {{"xov ", e2e::BuiltProgram("xov")}};
    if (!opt.before.empty()) builds.emplace_back("before ", opt.before);
    for (const auto& [name, xov] : builds) {
      for (const TermKind& t : kTerms) {
        labels.push_back(name + t.label);
        columns.emplace_back();
        for (int r = 0; r < runs; ++r)
          columns.back().push_back(XovFigures(xov, gen_dir, flat_dir, t, cols, rows, presses));
      }
    }
    if (less) {
      for (const char* term : {"xterm-256color", "tmux-256color", "linux"}) {
        labels.push_back(std::string("less ") + term);
        columns.emplace_back();
        for (int r = 0; r < runs; ++r)
          columns.back().push_back(LessFigures(*less, gen_file, term, cols, rows, presses));
      }
    }
    std::printf("bytes at %d x %d, median of %d runs (range when they differ):\n", cols, rows,
                runs);
    std::printf("  %-26s", "");
    for (const char* name : kNames) std::printf(" | %-14s", name);
    std::printf("\n");
    for (size_t c = 0; c < labels.size(); ++c) {
      std::printf("  %-26s", labels[c].c_str());
      for (auto field : kFields) {
        std::vector<double> v;
        for (const Figures& f : columns[c]) v.push_back(f.*field);
        std::printf(" | %-14s", Cell(v).c_str());
      }
      std::printf("\n");
    }
    std::printf("\n");
  }
}

// Spawn to the first screen (entry 1 in the position field), in ms.
double FirstScreenMs(const std::string& dir) {
  auto t0 = Clock::now();
  PtySession s(Xov(dir));
  if (!FirstScreenUp(s)) throw std::runtime_error("xov showed no first screen");
  double ms = Ms(Clock::now() - t0);
  s.Send("\x1b");
  s.WaitExit(3000);
  return ms;
}

std::optional<std::string> FindLess() {
  for (const char* p : {"/usr/bin/less", "/bin/less", "/usr/local/bin/less"})
    if (access(p, X_OK) == 0) return std::string(p);
  return std::nullopt;
}

// bench_load's line for 1,000,000 files, run as a process of its own.
void ShowBenchLoad(const std::string& dir, int runs) {
  std::string exe = e2e::BuiltProgram("bench_load");
  if (access(exe.c_str(), X_OK) != 0) {
    std::printf("bench_load not built: no plain load time to compare with\n");
    return;
  }
  std::string cmd = exe + " --dir " + dir + " --runs " + std::to_string(runs) + " 1000000";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return;
  std::printf("plain load, from `bench_load --runs %d 1000000` (same generator, same file):\n",
              runs);
  char line[512];
  while (std::fgets(line, sizeof line, p)) std::printf("  %s", line);
  pclose(p);
}

void FirstScreens(const char* what, const std::string& dir, int runs) {
  std::vector<double> ms;
  for (int r = 0; r < runs; ++r) ms.push_back(FirstScreenMs(dir));
  std::printf(
      "first screen, %s: median %.1f ms (min %.1f, max %.1f, %d runs), target < 180 ms: %s\n", what,
      Median(ms), *std::min_element(ms.begin(), ms.end()), Max(ms), runs,
      Median(ms) < 180 ? "ok" : "MISSED");
}

int Run(const Options& opt) {
  ScratchDir gen_dir("bench_bytes_gen", opt.keep);
  ScratchDir flat_dir("bench_bytes_flat", opt.keep);
  std::string gen = gen_dir.File("00index.txt"), flat = flat_dir.File("00index.txt");
  GeneratedIndex g{};
  if (opt.gen.empty()) {
    g = WriteIndex(gen, 1000000);
  } else {
    std::string cmd = "python3 '" + opt.gen + "' 1000000 '" + gen + "' --seed 1 >/dev/null";
    if (std::system(cmd.c_str()) != 0) throw std::runtime_error("the generator failed: " + cmd);
    g.files = 1000000;
    g.bytes = std::filesystem::file_size(gen);
  }
  auto f = WriteFlatIndex(flat, 1000000);
  std::printf("generated index (%s): %llu files + %llu directories, %.1f MB (%s)\n",
              opt.gen.empty() ? "built-in generator" : opt.gen.c_str(),
              static_cast<unsigned long long>(g.files), static_cast<unsigned long long>(g.dirs),
              static_cast<double>(g.bytes) / 1e6, gen.c_str());
  std::printf("flat index: one directory of %llu files, %.1f MB (%s)\n\n",
              static_cast<unsigned long long>(f.files), static_cast<double>(f.bytes) / 1e6,
              flat.c_str());

  PrintRows("xov, generated index (80 x 25, xterm-256color), bytes per key:",
            MeasureXov(gen_dir.Path(), opt.presses));
  PrintRows("xov, flat index, bytes per key:", MeasureXov(flat_dir.Path(), opt.presses));
  if (auto less = FindLess()) {
    PrintRows(("less, generated index (" + *less + " FILE), bytes per key:").c_str(),
              MeasureLess(*less, gen, opt.presses));
  } else {
    std::printf("less not installed (apt-get install -y less): no comparison\n\n");
  }

  TerminalTable(gen_dir.Path(), flat_dir.Path(), FindLess(), gen, opt);

  FirstScreens("generated index", gen_dir.Path(), opt.runs);
  FirstScreens("flat index", flat_dir.Path(), opt.runs);
  ShowBenchLoad(gen_dir.Path(), opt.runs);
  return 0;
}

}  // namespace
}  // namespace xov::bench

int main(int argc, char** argv) {
  xov::bench::Options opt;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--presses" && i + 1 < argc) {
      opt.presses = std::max(1, std::atoi(argv[++i]));
    } else if (a == "--runs" && i + 1 < argc) {
      opt.runs = std::max(1, std::atoi(argv[++i]));
    } else if (a == "--keep") {
      opt.keep = true;
    } else if (a == "--gen" && i + 1 < argc) {
      opt.gen = argv[++i];
    } else if (a == "--before" && i + 1 < argc) {
      opt.before = argv[++i];
    } else {
      std::fprintf(stderr,
                   "usage: bench_terminal_bytes [--presses N] [--runs N] [--keep] [--gen GEN.py] "
                   "[--before XOV]\n");
      return 2;
    }
  }
  try {
    return xov::bench::Run(opt);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_terminal_bytes: %s\n", e.what());
    return 1;
  }
}
