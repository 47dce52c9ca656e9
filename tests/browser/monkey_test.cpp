// Seeded random sessions: a random small tree, a random script of keys,
// pastes and resizes, and after every key the list view compared with a
// model of it kept here (bar, rows, status fields, picks and marks).
// A failure names the seed and the key so that it can be replayed.
#include <algorithm>
#include <cstdint>
#include <iterator>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "browser/presenter.h"
#include "browser/session.h"
#include "browser_fixture.h"
#include "console/colours.h"
#include "console/keyboard.h"
#include "console/screen.h"

namespace xov::browser::testing {
namespace {

using namespace console;

// A run covers seeds 1 to 40, and the seed alone fixes the tree and the script. Adding, removing
// or reordering a draw from the generator therefore changes what later draws give for the same
// seed.
constexpr int Seeds = 40;
constexpr uint8_t Mark = 251;

struct MDir;
// The model's own record of an entry, kept apart from the program's tree so that the two can be
// compared. mum is the directory holding it; pick paths and the status line of a found list are
// built from mum's path.
struct MEnt {
  bool dir = false;
  std::string name, desc;
  int32_t size = 0;
  MDir* sub = nullptr;  // for a directory
  const MDir* mum = nullptr;
};
struct MDir {
  std::string path;  // "" for the root, else "/a/b"
  std::vector<MEnt*> dirs, files;
  // Directories come before files whatever order they were made in, which is the row order the
  // check expects.
  std::vector<MEnt*> Items() const {
    std::vector<MEnt*> all = dirs;
    all.insert(all.end(), files.begin(), files.end());
    return all;
  }
};

uint8_t Up8(uint8_t c) {
  return c >= 'a' && c <= 'z' ? static_cast<uint8_t>(c - 32) : c;
}

// Plain loops over the bytes: this runs over every entry at each search.
bool Contains(const std::string& sub, const std::string& text) {
  // An empty search text matches only an empty text, so an empty search stops at entries lacking a
  // name or a description. The length test on the next line also keeps text.size() - n from
  // wrapping below zero.
  if (text.empty()) return sub.empty();
  if (sub.empty() || sub.size() > text.size()) return false;
  const unsigned char* t = reinterpret_cast<const unsigned char*>(text.data());
  const unsigned char* u = reinterpret_cast<const unsigned char*>(sub.data());
  const size_t n = sub.size(), last = text.size() - n;
  for (size_t at = 0; at <= last; ++at) {
    size_t i = 0;
    for (; i < n; ++i) {
      unsigned a = t[at + i], b = u[i];
      // The subtraction is unsigned, so a byte below 'a' wraps to a huge value and one comparison
      // tests both ends of the range. Bytes above 'z', accents included, compare as they are.
      if (a - 'a' < 26u) a -= 32;
      if (b - 'a' < 26u) b -= 32;
      if (a != b) break;
    }
    if (i == n) return true;
  }
  return false;
}

bool Hit(const MEnt& e, const std::string& s) {
  return Contains(s, e.desc) || Contains(s, e.name);
}

// Right-aligns num in width. A zero or negative width, as a long name produces, adds no blanks and
// never cuts the number.
std::string Field(const std::string& num, int64_t width) {
  return std::string(
             static_cast<size_t>(std::max<int64_t>(0, width - static_cast<int64_t>(num.size()))),
             ' ') +
         num;
}

// Rounds to the nearest kilobyte, with exact halves going to the even number: 512 gives 0, 1536
// gives 2 and 2560 gives 2.
int64_t Kilo(int32_t size) {
  int64_t q = size / 1024, r = size % 1024;
  if (r > 512 || (r == 512 && q % 2 == 1)) ++q;
  return q;
}

std::string Fit80(std::string s) {
  s.resize(ScrCols(), ' ');
  return s;
}

std::string RowOf(const MEnt& e, bool marked) {
  std::string s = e.name;
  if (e.dir) {
    // Both widths are taken from the length so far, so the counts end at columns 17 and 23 and the
    // description starts at 26. A 20-character name gets no padding before its first count and
    // pushes it right.
    s += Field(std::to_string(e.sub->dirs.size()), 17 - static_cast<int64_t>(s.size()));
    s += Field(std::to_string(e.sub->files.size()), 23 - static_cast<int64_t>(s.size()));
    s += "  ";
  } else {
    // The blank after the name is there even when the name fills the field. For "f000" it is 4 + 1
    // + 18 characters, so the size ends at column 23 and the mark falls on 24.
    s += " " + Field(std::to_string(Kilo(e.size)), 22 - static_cast<int64_t>(e.name.size()));
    // The mark replaces the first of the two blanks, so the description stays in place. The braces
    // matter: they list two characters, where parentheses would ask for a repeat count.
    s += marked ? std::string{static_cast<char>(Mark), ' '} : std::string("  ");
  }
  return Fit80(s + e.desc);
}

std::string StatusOf(int64_t pos, int64_t count, const std::string& dir) {
  std::string p = std::to_string(pos) + "/" + std::to_string(count);
  // The count is shortened only when the text exceeds 13 characters, first to thousands and then
  // to millions; the position itself stays exact.
  if (p.size() > 13) p = std::to_string(pos) + "/" + std::to_string(count / 1000) + "k";
  if (p.size() > 13) p = std::to_string(pos) + "/" + std::to_string(count / 1000000) + "M";
  // Up to 7 characters fit behind the label within 13 columns, as "999/999" does. "1000/1200" has
  // 9, so it loses the label and is right-aligned instead.
  std::string head = p.size() <= 7 ? " Pos: " + p : Field(p, 13);
  head.resize(13, ' ');
  // A path over 38 characters keeps its last 35 behind three dots, which makes 38 again. With 13
  // for the position, 8 for the label and 21 for the tail, the line is 80 wide.
  std::string d = dir.empty()       ? "Root"
                  : dir.size() > 38 ? "..." + dir.substr(dir.size() - 35)
                                    : dir;
  d.resize(38, ' ');
  return head + " \xB3 Dir: " + d + "  \xB3 Xov v0.9 by Drel ";
}

// One open level as the model sees it.
struct Level {
  const MDir* dir = nullptr;  // null for found entries
  std::vector<MEnt*> items;
  // Indexes into items: cur is the bar's entry and top the one on the first row. Between keys, cur
  // stays within the list rows that start at top.
  int64_t cur = 0, top = 0;
};

// Fill builds the real tree and the model side by side, Script writes the keys, and Run plays them
// through the browser before replaying them on the model against the recorded frames.
class MonkeyTest : public BrowserTest {
 protected:
  std::mt19937 rng;
  // These two vectors own the model. The raw pointers held elsewhere stay good while they grow,
  // because the entries and directories live on the heap and only the owning pointers move.
  std::vector<std::unique_ptr<MEnt>> ents;
  std::vector<std::unique_ptr<MDir>> dirs;
  std::vector<MEnt*> made;  // in the order made: the index order
  MDir* mroot = nullptr;
  bool made_many = false;  // at most one big directory a tree
  std::vector<KeyStroke> keys;
  // A resize key carries no size, so the nth resize key in keys goes with the nth number here.
  // Both must be added together, as Resize does.
  std::vector<int> sizes;  // of the resizes, in order

  uint32_t R(uint32_t n) { return n == 0 ? 0 : static_cast<uint32_t>(rng() % n); }
  bool Chance(uint32_t in) { return R(in) == 0; }

  std::string Name() {
    // A small pool makes repeated names, names differing only in case and empty names likely,
    // which tests lookups and letter keys.
    static const char* pool[] = {"a", "ab", "B", "zip", "readme.txt", "x.c", "Zap", "b", "1st", ""};
    if (Chance(4)) return pool[R(std::size(pool))];
    std::string s;
    size_t len = Chance(5) ? 16 + R(17) : 1 + R(8);
    for (size_t i = 0; i < len; ++i) s += static_cast<char>(Chance(3) ? 'A' + R(26) : 'a' + R(26));
    // The length is at least 1 here, so the index is within the string.
    if (Chance(8)) s[R(static_cast<uint32_t>(s.size()))] = '.';
    return s;
  }
  std::string Desc(bool brief = false) {
    std::string s;
    size_t len = R(brief ? 12 : 55);
    for (size_t i = 0; i < len; ++i) {
      uint32_t k = R(10);
      if (k == 0)
        s += static_cast<char>(128 + R(128));  // odd bytes: box, mark, accents
      else if (k == 1)
        s += static_cast<char>(1 + R(31));
      else
        s += static_cast<char>(' ' + R(95));
    }
    return s;
  }
  int32_t Size() {
    // The last case gives multiples of 512 up to 7680, which reach the exact halves Kilo must
    // round. The mask in the third keeps the size from being negative.
    switch (R(4)) {
      case 0:
        return static_cast<int32_t>(R(2048));
      case 1:
        return static_cast<int32_t>(R(1u << 20));
      case 2:
        return static_cast<int32_t>(rng() & 0x7FFFFFFF);
      default:
        return 512 * static_cast<int32_t>(R(16));
    }
  }

  // Adds the same entries in the same order to the program's directory d and to the model's m.
  // Directories are made only above depth 4, which bounds the recursion, and some are left empty
  // on purpose.
  void Fill(tree::DirO& d, MDir& m, int depth) {
    int n = Chance(6) ? 0 : Chance(5) ? 25 + static_cast<int>(R(50)) : 1 + static_cast<int>(R(8));
    // Now and then a directory of files only whose count is too wide for
    // the plain position text.
    const bool many = depth > 0 && !made_many && Chance(12);
    made_many = made_many || many;
    if (many) n = 1000 + static_cast<int>(R(300));
    for (int i = 0; i < n; ++i) {
      auto e = std::make_unique<MEnt>();
      e->mum = &m;
      e->name = Name();
      e->desc = Desc(many);
      if (!many && depth < 4 && Chance(4)) {
        e->dir = true;
        d.AddDir(e->name, e->desc);
        // The new directory is reached by walking to the last sibling. Looking it up by name could
        // find another, since names repeat.
        tree::DirP sub = d.DirF();
        while (sub->NextDir()) sub = sub->NextDir();
        dirs.push_back(std::make_unique<MDir>());
        e->sub = dirs.back().get();
        e->sub->path = m.path + "/" + e->name;
        m.dirs.push_back(e.get());
        // A directory is recorded before Fill descends into it, so made lists it ahead of its
        // contents. The found list is expected in this order.
        made.push_back(e.get());
        // The move leaves e null, so whatever needs the entry has to come before it.
        ents.push_back(std::move(e));
        Fill(*sub, *dirs.back().get(), depth + 1);
        continue;
      }
      e->size = Size();
      d.AddFile(e->name, e->desc, e->size);
      m.files.push_back(e.get());
      made.push_back(e.get());
      ents.push_back(std::move(e));
    }
  }

  void Chr(uint8_t c) { keys.push_back(KeyStroke::Chr(c)); }
  void Ext(uint8_t s) { keys.push_back(KeyStroke::Ext(s)); }
  void Text(const std::string& s) {
    for (char c : s) Chr(static_cast<uint8_t>(c));
  }
  void Resize() {
    sizes.push_back(24 + static_cast<int>(R(37)));
    Ext(ResizeScan);
  }
  // A text to look for: part of some entry's name or description, or one
  // that is nowhere.
  std::string Wanted() {
    if (Chance(3) || made.empty()) return Chance(4) ? "" : "qQ#zX";
    const MEnt& e = *made[R(static_cast<uint32_t>(made.size()))];
    // The piece may lose characters to the filter below and come out empty. Random upper-casing
    // checks that the search ignores case.
    std::string from = Chance(2) ? e.name : e.desc;
    std::string s;
    // Controls cannot be typed, and 224 never comes as a character: the
    // keyboard marks extended keys with it.
    for (char c : from.substr(R(static_cast<uint32_t>(from.size()) + 1), 1 + R(4)))
      if (static_cast<uint8_t>(c) >= 32 && c != 127 && static_cast<uint8_t>(c) != 224)
        s += Chance(2) ? static_cast<char>(Up8(c)) : c;
    return s;
  }
  void Paste(const std::string& s) {
    Ext(PasteBeginScan);
    Text(s);
    Ext(PasteEndScan);
  }
  void Prompt(uint8_t scan) {
    Ext(scan);
    std::string s = Wanted();
    if (Chance(5)) {
      Text("junk");
      // Home clears the input at once and four backspaces remove "junk" one by one; either way the
      // prompt is empty before the wanted text.
      Chance(2) ? Ext(Home) : Text("\b\b\b\b");
    }
    if (Chance(4))
      Paste(s + "\r\x1b");
    else
      Text(s);
    if (Chance(8)) Resize();
    Chr(Chance(6) ? Esc : Enter);
  }

  // Writes 60 to 199 steps, with k choosing the kind by percentage: 35 in 100 are bar moves and 15
  // are Enter. One step can add many keys.
  void Script() {
    int n = 60 + static_cast<int>(R(140));
    static const uint8_t moves[] = {Up, Down, PgUp, PgDn, Home, EndK};
    for (int i = 0; i < n; ++i) {
      uint32_t k = R(100);
      if (k < 35)
        Ext(moves[R(6)]);
      else if (k < 50)
        Chr(Enter);
      else if (k < 56)
        Chance(2) ? Chr(BackS) : Ext(Left);
      else if (k < 60)
        Ext(Right);
      else if (k < 68)
        Chr(static_cast<uint8_t>(Chance(3) ? 'A' + R(26) : Chance(2) ? 'a' + R(26) : '0' + R(10)));
      else if (k < 74)
        Prompt(Chance(2) ? AltS : AltF);
      else if (k < 77)
        Ext(AltA);
      else if (k < 84)
        Prompt(AltG);
      else if (k < 88) {
        Chance(3) ? Chr('?') : Chance(2) ? Ext(F1) : Ext(AltH);
        if (Chance(4)) Resize();
        if (Chance(4)) Paste("xy");
        Chance(2) ? Chr(' ') : Ext(Down);
      } else if (k < 92)
        Paste(Chance(2) ? "ab\r" : "\x1b[B x");
      else
        Resize();
    }
    // A quit key, when drawn, comes before the closing Esc, so the run must end with that Esc
    // never read.
    if (Chance(4)) Ext(QuitScan);
    Chr(Esc);
  }

  void Run(uint32_t seed);
};

// Browse first plays the whole script while the screen records a frame for each key read. The
// model then takes the same keys, and frame i is compared with its state before key i is applied.
void MonkeyTest::Run(uint32_t seed) {
  Restart();
  // Each pick with the number of keys read before it; every fifth one
  // fails, which shows its window until a key and marks nothing.
  std::vector<std::pair<std::string, size_t>> timed;
  // The presenter and the model share this rule, with picks numbered from 0, so numbers 4, 9 and
  // 14 fail. The presenter asks after recording the pick and hence subtracts 1; the model asks
  // before.
  auto fails = [](size_t pick) { return pick % 5 == 4; };
  InstallPresenter([&](const tree::FileO& f) {
    timed.emplace_back(f.Mum()->FName() + "/" + std::string(f.Name()), screen.frames().size());
    return fails(timed.size() - 1) ? std::string("Disk full") : std::string();
  });
  rng.seed(seed);
  ents.clear();
  dirs.clear();
  made.clear();
  made_many = false;
  keys.clear();
  sizes.clear();
  dirs.push_back(std::make_unique<MDir>());
  // Filling is repeated until the root has an entry, since the model reads the entry under the bar
  // without testing for an empty list.
  mroot = dirs.back().get();
  while (mroot->dirs.empty() && mroot->files.empty()) Fill(root, *mroot, 0);
  Script();
  size_t next_size = 0;
  for (KeyStroke k : keys) {
    if (k == KeyStroke::Ext(ResizeScan)) {
      screen.Resize(sizes[next_size++]);
    } else {
      screen.Push(k);
    }
  }
  Browse();

  // The model's run over the same keys.
  enum Mode { List, ListPaste, Window, WindowPaste, Prompt } mode = List;
  int rows = height;
  size_t size_at = 0;
  // The root level is at the bottom and is never popped, so stack.back() is always valid.
  std::vector<Level> stack{{mroot, mroot->Items()}};
  std::vector<std::string> picks;
  std::set<const MEnt*> marked;
  std::string sstr, typed;
  bool find_all = false, pasting = false, failed_pick = false;
  // The script ends in Esc; should a window take that one, the keyboard
  // answers Esc once the script is used up.
  const size_t past_end = keys.size() + 2;
  // past_end doubles as "has not quit yet"; a real quit index is always smaller.
  size_t quit_at = past_end;

  auto list_rows = [&] { return static_cast<int64_t>(rows - 1); };
  auto fit = [&](Level& l) {
    int64_t n = list_rows();
    // First scrolls down just enough to show the bar, then pulls top back so that no blank rows
    // show while entries are hidden above. With 30 entries, the bar on the last and 23 list rows,
    // top becomes 7; growing to 29 rows makes it 1.
    if (l.cur > l.top + n - 1) l.top = l.cur - (n - 1);
    l.top = std::min(l.top, std::max<int64_t>(0, static_cast<int64_t>(l.items.size()) - n));
  };
  auto search_next = [&](const Level& l) {
    int64_t count = static_cast<int64_t>(l.items.size()), at = l.cur;
    for (;;) {
      at = at + 1 == count ? 0 : at + 1;
      // The search starts after the bar, wraps at the end and gives up on returning to the bar,
      // which then stays put even if its own entry is no match.
      if (at == l.cur || Hit(*l.items[static_cast<size_t>(at)], sstr)) return at;
    }
  };
  auto check = [&](size_t i) {
    SCOPED_TRACE("seed " + std::to_string(seed) + ", key " + std::to_string(i));
    ASSERT_LT(i, screen.frames().size());
    const Frame& f = screen.frames()[i];
    const Level& l = stack.back();
    ASSERT_EQ(f.rows, rows);
    int bars = 0;
    for (int y = 1; y < f.rows; ++y) bars += f.Attr(1, y) == 0x71;
    ASSERT_EQ(bars, 1) << "one bar row";
    ASSERT_EQ(f.BarRow(), l.cur - l.top + 1);
    const int64_t count = static_cast<int64_t>(l.items.size());
    for (int y = 1; y < f.rows; ++y) {
      const int64_t at = l.top + y - 1;
      // A cell takes two bytes, the character and then its colours.
      const uint8_t* got = f.image.data() + (y - 1) * RowBytes();
      if (at >= count) {
        // A blank row keeps whatever text colour was current; it is blue.
        for (int x = 0; x < ScrCols(); ++x)
          if (got[2 * x] != ' ' || got[2 * x + 1] >> 4 != Blue)
            FAIL() << "row " << y << " not blank";
        continue;
      }
      const MEnt& e = *l.items[static_cast<size_t>(at)];
      const std::string text = RowOf(e, marked.count(&e) > 0);
      const uint8_t attr = at == l.cur ? 0x71 : e.dir ? 0x1F : 0x17;
      for (int x = 0; x < ScrCols(); ++x) {
        if (got[2 * x] != static_cast<uint8_t>(text[static_cast<size_t>(x)])) {
          // This is reached only on a mismatch, so the row's text is fetched just to make the
          // failure readable.
          ASSERT_EQ(f.Row(y), text) << "row " << y;
        }
        if (got[2 * x + 1] != attr) FAIL() << "row " << y << " col " << x + 1 << " colours";
      }
    }
    const MEnt& under = *l.items[static_cast<size_t>(l.cur)];
    // A found list has no directory of its own, so the status line names the one holding the entry
    // under the bar.
    ASSERT_EQ(f.Row(f.rows), StatusOf(l.cur + 1, count, l.dir ? l.dir->path : under.mum->path));
    // A pick caused by key i - 1 is recorded when i frames exist, so it counts from frame i on.
    // Enter as key 0 is stored with 1 and first expected in frame 1.
    std::vector<std::string> so_far;
    for (const auto& [path, read] : timed)
      if (read <= i) so_far.push_back(path);
    ASSERT_EQ(so_far, picks) << "every pick appended once";
  };

  for (size_t i = 0; i < past_end && quit_at == past_end; ++i) {
    const KeyStroke k = i < keys.size() ? keys[i] : KeyStroke::Chr(Esc);
    if (mode == List) {
      check(i);
      // A failed assertion in check leaves only the lambda, so the run has to be stopped here.
      if (::testing::Test::HasFatalFailure()) return;
    }
    if (k == KeyStroke::Ext(QuitScan)) {
      quit_at = i;
      break;
    }
    // A resize acts in whatever mode is current and leaves it unchanged: it closes no window and
    // ends no prompt or paste.
    if (k == KeyStroke::Ext(ResizeScan)) {
      rows = sizes[size_at++];
      fit(stack.back());
      continue;
    }
    Level& l = stack.back();
    const int64_t count = static_cast<int64_t>(l.items.size());
    // Leaving the switch with break applies want to the bar at the bottom of the loop; continue
    // skips that step.
    int64_t want = l.cur;
    switch (mode) {
      case ListPaste:
        // Text pasted over the list is dropped up to the end marker, so an Enter inside it picks
        // nothing.
        if (k == KeyStroke::Ext(PasteEndScan)) mode = List;
        continue;
      case WindowPaste:
        if (k == KeyStroke::Ext(PasteEndScan)) mode = Window;
        continue;
      case Window:
        if (k == KeyStroke::Ext(PasteBeginScan)) {
          mode = WindowPaste;
        } else if (k != KeyStroke::Ext(PasteEndScan)) {
          // The key that closes a window does nothing else. Help uses this mode too, hence
          // failed_pick to tell when the bar should move.
          mode = List;
          // The bar leaves a file whose pick failed once its window closed.
          if (failed_pick && l.cur < count - 1) {
            failed_pick = false;
            want = l.cur + 1;
            break;
          }
          failed_pick = false;
        }
        continue;
      case Prompt:
        if (k == KeyStroke::Ext(PasteBeginScan) || k == KeyStroke::Ext(PasteEndScan)) {
          pasting = k.scan == PasteBeginScan;
        } else if (pasting) {
          // Pasted control characters are dropped, and typed or pasted text stops growing at 27
          // characters.
          if (k.ch >= 32 && typed.size() < 27) typed += static_cast<char>(k.ch);
        } else if (k.ch == Enter || k.ch == Esc) {
          mode = List;
          // Esc leaves sstr alone, so the repeat key still looks for the earlier text. Finding all
          // does not change sstr either.
          if (k.ch == Esc) continue;
          if (!find_all) {
            sstr = typed;
            want = search_next(l);
            break;
          }
          Level found;
          for (MEnt* e : made)
            if (Hit(*e, typed)) found.items.push_back(e);
          // With no hits the current list stays. A push may move the levels in memory and leave l
          // dangling, so nothing may use l after it.
          if (!found.items.empty()) stack.push_back(found);
          continue;
        } else if (k.ch == 0) {
          if (k.scan == Home) typed.clear();
        } else if (k.ch >= 32) {
          if (typed.size() < 27) typed += static_cast<char>(k.ch);
        } else if (k.ch == BackS && !typed.empty()) {
          typed.pop_back();
        }
        continue;
      case List: {
        const MEnt& e = *l.items[static_cast<size_t>(l.cur)];
        auto enter = [&] {
          if (!e.dir) {
            failed_pick = fails(picks.size());
            picks.push_back(e.mum->path + "/" + e.name);
            if (failed_pick) {
              mode = Window;  // a window any key closes
            } else {
              marked.insert(&e);
              // After a successful pick the bar moves to the next entry, or stays if this is the
              // last.
              if (l.cur < count - 1) want = l.cur + 1;
            }
          } else if (!e.sub->Items().empty()) {
            stack.push_back({e.sub, e.sub->Items()});
          } else {
            fit(l);
          }
        };
        const uint8_t up = Up8(k.ch);
        if (k == KeyStroke::Chr(BackS) || k == KeyStroke::Ext(Left)) {
          if (l.dir == nullptr || l.dir != mroot) {
            stack.pop_back();
            // A resize refits only the level on top, so the one uncovered here may still be
            // scrolled for the old height.
            fit(stack.back());
            continue;
          }
        } else if (k == KeyStroke::Chr(Esc)) {
          quit_at = i;
        } else if (k == KeyStroke::Chr(Enter) || (k == KeyStroke::Ext(Right) && e.dir)) {
          const size_t levels = stack.size();
          enter();
          // A new level means that l may dangle and that want belongs to the old list, so the bar
          // step must be skipped.
          if (stack.size() != levels) continue;
        } else if (k == KeyStroke::Chr('?') || k == KeyStroke::Ext(F1) ||
                   k == KeyStroke::Ext(AltH)) {
          mode = Window;
        } else if (k == KeyStroke::Ext(AltS) || k == KeyStroke::Ext(AltF) ||
                   k == KeyStroke::Ext(AltG)) {
          mode = Prompt;
          find_all = k.scan == AltG;
          typed.clear();
          pasting = false;
        } else if (k == KeyStroke::Ext(AltA)) {
          want = search_next(l);
        } else if (k == KeyStroke::Ext(PasteBeginScan)) {
          mode = ListPaste;
        } else if (k.ch == 0) {
          switch (k.scan) {
            case Up:
              want = l.cur - 1;
              break;
            case Down:
              want = l.cur + 1;
              break;
            case PgUp:
              // Paging keeps one row in common: 23 list rows move the bar by 22. Overshoot is
              // clamped below.
              want = l.cur - (list_rows() - 1);
              break;
            case PgDn:
              want = l.cur + (list_rows() - 1);
              break;
            case Home:
              want = 0;
              break;
            case EndK:
              want = count - 1;
              break;
            default:
              break;
          }
        } else {
          int64_t at = l.cur;
          do {
            at = at + 1 == count ? 0 : at + 1;
            const std::string& name = l.items[static_cast<size_t>(at)]->name;
            // Empty names are skipped before their first character is read. If nothing else
            // matches, the loop comes back to the bar and it stays.
            if (!name.empty() && Up8(static_cast<uint8_t>(name[0])) == up) break;
          } while (at != l.cur);
          want = at;
        }
        break;
      }
    }
    if (quit_at != past_end) break;
    Level& now = stack.back();
    if (want != now.cur) {
      want = std::clamp<int64_t>(want, 0, static_cast<int64_t>(now.items.size()) - 1);
      // The list scrolls only as far as the bar needs: with 23 rows and top at 0, moving from
      // entry 22 to 23 makes top 1.
      if (want < now.top) now.top = want;
      if (want > now.top + list_rows() - 1) now.top = want - (list_rows() - 1);
      now.cur = want;
    }
  }
  SCOPED_TRACE("seed " + std::to_string(seed));
  ASSERT_LT(quit_at, past_end) << "the run ends in Esc";
  EXPECT_TRUE(Quit);
  EXPECT_EQ(screen.frames().size(), quit_at + 1) << "the run ends at the key that quits";
  EXPECT_EQ(ScrBuf, screen.frames().back().image) << "nothing drawn after the key that quits";
  std::vector<std::string> all;
  // The full list is compared once more because the run can quit from a window, where no frame
  // check follows the last pick.
  for (const auto& [path, read] : timed) all.push_back(path);
  EXPECT_EQ(all, picks);
}

TEST_F(MonkeyTest, RandomSessionsKeepTheListTheBarTheStatusLineAndThePicks) {
  for (uint32_t seed = 1; seed <= Seeds; ++seed) {
    Run(seed);
    // Stops at the first seed with a fatal failure, so its trace is not buried under later ones.
    if (HasFatalFailure()) return;
  }
}

}  // namespace
}  // namespace xov::browser::testing
