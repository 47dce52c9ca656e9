// Key benchmark on one directory of 1,000,000 files, headless: the real
// browser over the real loaded tree, keys from a script, and the time
// between one key read and the next, which is the time the browser took to
// handle the key (draws into the image included, no terminal). Then the
// search's substring test alone, one pass over the same entries.
//
//   bench_big_dir_keys [--files N] [--runs N] [--keep]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "browser/list_view.h"
#include "browser/presenter.h"
#include "browser/session.h"
#include "browser/status_line.h"
#include "console/colours.h"
#include "console/headless_platform.h"
#include "console/keyboard.h"
#include "console/screen.h"
#include "index/input.h"
#include "index/parser.h"
#include "stats.h"
#include "support/flat_index.h"
#include "support/scratch_dir.h"
#include "tree/item.h"

namespace xov::bench {

using test_support::FlatIndex;
using test_support::kAbsent;
using test_support::kNeedle;
using test_support::kNoNameLetter;
using test_support::ScratchDir;
using test_support::WriteFlatIndex;

namespace {

using console::KeyStroke;

constexpr double kTargetMs = 50;

// Times every key read and notes the position the status line shows as the
// key is taken.
class TimedScreen : public console::HeadlessPlatform {
 public:
  using HeadlessPlatform::HeadlessPlatform;
  KeyStroke ReadKey() override {
    entered_.push_back(Clock::now());
    positions_.push_back(ShownPosition());
    KeyStroke k = HeadlessPlatform::ReadKey();
    left_.push_back(Clock::now());
    return k;
  }
  // Time from handing out keystroke i to the read of keystroke i + 1.
  double HandleMs(size_t i) const { return Ms(entered_.at(i + 1) - left_.at(i)); }
  double FirstReadMs(Clock::time_point start) const { return Ms(entered_.at(0) - start); }
  // The 1-based position shown when keystroke i was read, 0 if none.
  long PositionAt(size_t i) const { return positions_.at(i); }

 private:
  // The number before the "/" in the position field (columns 1-14).
  long ShownPosition() const {
    if (shown_rows() == 0) return 0;
    std::string row = RowText(shown_rows()).substr(0, 14);
    size_t slash = row.find('/');
    if (slash == std::string::npos) return 0;
    size_t b = slash;
    while (b > 0 && row[b - 1] >= '0' && row[b - 1] <= '9') --b;
    return std::atol(row.substr(b, slash - b).c_str());
  }
  std::vector<Clock::time_point> entered_, left_;
  std::vector<long> positions_;
};

// One measured key: the keystrokes before it (untimed), the keystroke whose
// handling is timed, and the position the bar must be on afterwards.
struct Step {
  const char* label;  // null: set-up only, not reported
  std::vector<KeyStroke> before;
  KeyStroke key;
  long expect_pos;  // 1-based; 0: not checked
};

KeyStroke Ext(uint8_t scan) {
  return {0, scan};
}
KeyStroke Chr(char c) {
  return {static_cast<uint8_t>(c), 0};
}
std::vector<KeyStroke> Typed(std::string_view s) {
  std::vector<KeyStroke> out;
  for (char c : s) out.push_back(Chr(c));
  return out;
}
std::vector<KeyStroke> Search(std::string_view s) {
  std::vector<KeyStroke> out{Ext(console::AltS)};
  for (KeyStroke k : Typed(s)) out.push_back(k);
  return out;
}

std::vector<Step> Script(const FlatIndex& ix, int runs) {
  const long n = static_cast<long>(ix.files);
  const long near = static_cast<long>(ix.near_end) + 1;
  const long page = 23;  // list rows at 80 x 25, minus one
  const KeyStroke home = Ext(console::Home);
  std::vector<Step> s;
  for (int r = 0; r < runs; ++r) {
    s.push_back({"End", {}, Ext(console::EndK), n});
    s.push_back({"Home", {}, home, 1});
  }
  for (int r = 0; r < runs; ++r) s.push_back({"PgDn", {}, Ext(console::PgDn), 1 + page * (r + 1)});
  for (int r = 0; r < runs; ++r)
    s.push_back({"letter jump, match near the end (z)", {home}, Chr('z'), near});
  for (int r = 0; r < runs; ++r)
    s.push_back({"letter jump, no match (q)", {}, Chr(kNoNameLetter), near});
  for (int r = 0; r < runs; ++r)
    s.push_back({"Alt-S search, match near the end",
                 [&] {
                   auto v = Search(kNeedle);
                   v.insert(v.begin(), home);
                   return v;
                 }(),
                 Chr(console::Enter), near});
  // The bar is on the only match: Alt-A looks at every other entry.
  for (int r = 0; r < runs; ++r)
    s.push_back({"Alt-A repeat, only the bar's own entry matches", {}, Ext(console::AltA), near});
  for (int r = 0; r < runs; ++r)
    s.push_back({"Alt-S search, no match", Search(kAbsent), Chr(console::Enter), near});
  return s;
}

struct KeyFigure {
  std::string label;
  std::vector<double> ms;
};

int RunKeys(const std::string& path, const FlatIndex& ix, int runs) {
  static tree::RootO root;  // as the program's: static, owns the whole tree
  index::InputO in;
  if (!in.Open(path)) throw std::runtime_error("cannot open " + path);
  auto t0 = Clock::now();
  index::InitRoot(root, in);
  double load_ms = Ms(Clock::now() - t0);
  if (root.FileNr() != ix.files) throw std::runtime_error("the tree lost entries");

  TimedScreen screen(25);
  std::vector<Step> steps = Script(ix, runs);
  std::vector<size_t> timed;  // index of each step's timed keystroke
  size_t at = 0;
  for (const Step& st : steps) {
    for (KeyStroke k : st.before) screen.Push(k);
    at += st.before.size();
    screen.Push(st.key);
    timed.push_back(at++);
  }
  // The script's end: the headless keyboard answers Esc, the view returns.

  console::AttachPlatform(screen);
  console::ExtKeyChar = 0;
  browser::Quit = false;
  browser::SStr.clear();
  browser::InstallPresenter([](const tree::FileO&) { return std::string(); });
  console::TextColor(console::White);
  console::TextBackground(console::Back);
  console::ClrScr();
  browser::Status.Init();
  auto start = Clock::now();
  root.Select();
  tree::SetPresenter(nullptr);
  console::DetachPlatform();

  std::vector<KeyFigure> figures;
  for (size_t i = 0; i < steps.size(); ++i) {
    long pos = screen.PositionAt(timed[i] + 1);
    if (steps[i].expect_pos != 0 && pos != steps[i].expect_pos) {
      std::fprintf(stderr, "bench_big_dir_keys: after \"%s\" the bar is at %ld, not %ld\n",
                   steps[i].label, pos, steps[i].expect_pos);
      return 1;
    }
    auto f = std::find_if(figures.begin(), figures.end(),
                          [&](const KeyFigure& k) { return k.label == steps[i].label; });
    if (f == figures.end()) f = figures.insert(f, {steps[i].label, {}});
    f->ms.push_back(screen.HandleMs(timed[i]));
  }

  std::printf("one directory of %llu files, %.1f MB; load %.0f ms\n",
              static_cast<unsigned long long>(ix.files), static_cast<double>(ix.bytes) / 1e6,
              load_ms);
  std::printf("open the directory (to the first screen): %.2f ms\n\n", screen.FirstReadMs(start));
  std::printf("%-48s %9s %9s  %s\n", "key (time to handle, headless)", "median ms", "max ms",
              "target 50 ms");
  const KeyFigure* slowest = nullptr;
  for (const KeyFigure& f : figures) {
    std::printf("%-48s %9.3f %9.3f  %s\n", f.label.c_str(), Median(f.ms), Max(f.ms),
                Max(f.ms) < kTargetMs ? "ok" : "MISSED");
    if (!slowest || Max(f.ms) > Max(slowest->ms)) slowest = &f;
  }
  std::printf("\nslowest key: %s, %.3f ms (target under %.0f ms): %s\n", slowest->label.c_str(),
              Max(slowest->ms), kTargetMs, Max(slowest->ms) < kTargetMs ? "met" : "MISSED");

  // The search's own cost: one pass over every entry, as SearchNext makes.
  std::vector<const tree::ItemO*> items;
  items.reserve(root.FileNr());
  for (tree::FileP f = root.FileF(); f; f = f->NextFile()) items.push_back(f);
  std::printf("\none pass over every entry (description, then name), best of %d:\n", runs);
  std::printf("%-12s %9s %11s\n", "string", "matches", "IsInStr ms");
  const std::string_view probes[] = {kNeedle, kAbsent, "os/2", "zip", "e", "ARCHIVE v", "4.2"};
  for (std::string_view s : probes) {
    double best = 1e300;
    size_t hits = 0;
    for (int r = 0; r < runs; ++r) {
      auto a = Clock::now();
      size_t h = 0;
      for (const tree::ItemO* it : items) h += it->Matches(s);
      best = std::min(best, Ms(Clock::now() - a));
      hits = h;
    }
    std::printf("%-12.*s %9zu %11.2f\n", static_cast<int>(s.size()), s.data(), hits, best);
  }
  root.Done();
  return 0;
}

}  // namespace
}  // namespace xov::bench

int main(int argc, char** argv) {
  uint64_t files = 1000000;
  int runs = 5;
  bool keep = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--files" && i + 1 < argc) {
      files = std::max<uint64_t>(100, std::strtoull(argv[++i], nullptr, 10));
    } else if (a == "--runs" && i + 1 < argc) {
      runs = std::max(1, std::atoi(argv[++i]));
    } else if (a == "--keep") {
      keep = true;
    } else {
      std::fprintf(stderr, "usage: bench_big_dir_keys [--files N] [--runs N] [--keep]\n");
      return 2;
    }
  }
  try {
    xov::bench::ScratchDir dir("bench_keys", keep);
    std::string path = dir.File("00index.txt");
    auto ix = xov::bench::WriteFlatIndex(path, files);
    if (keep) std::printf("index kept in %s\n", path.c_str());
    return xov::bench::RunKeys(path, ix, runs);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_big_dir_keys: %s\n", e.what());
    return 1;
  }
}
