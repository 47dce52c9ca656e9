// The list search: entry by entry for any list, by runs of packed text for
// a directory's own list.
#include "tree/search.h"

#include <algorithm>

#include "tree/text_scan.h"

namespace xov::tree {

namespace {

// The directory whose list `items` is, entry for entry, or null.
const DirO* ListOwner(std::span<const ItemP> items) {
  const DirO* d = items.front()->Mum();
  if (d == nullptr || d->DirNr() + static_cast<size_t>(d->FileNr()) != items.size()) return nullptr;
  size_t i = 0;
  for (DirP sub = d->DirF(); sub; sub = sub->NextDir())
    if (items[i++] != sub) return nullptr;
  const Store& st = d->Storage();
  for (uint32_t r = d->RunF(); r != kNoRun; r = st.runs[r].next) {
    const TextRun& run = st.runs[r];
    for (size_t k = 0; k < run.count; ++k)
      if (items[i++] != run.At(k)) return nullptr;
  }
  return d;
}

// The first index in [lo, hi) of `d`'s list whose entry matches, or -1.
int64_t FirstInList(const DirO& d, int64_t lo, int64_t hi, const TextFinder& finder) {
  const int64_t dirs = d.DirNr();
  int64_t i = 0;
  for (DirP sub = d.DirF(); sub != nullptr && i < std::min(hi, dirs); sub = sub->NextDir(), ++i)
    if (i >= lo && finder.Matches(*sub)) return i;
  const Store& st = d.Storage();
  int64_t base = dirs;  // list index of the run's first file
  for (uint32_t r = d.RunF(); r != kNoRun && base < hi; r = st.runs[r].next) {
    const TextRun& run = st.runs[r];
    const int64_t end = base + run.count;
    if (end > lo) {
      auto from = static_cast<size_t>(std::max(lo, base) - base);
      auto to = static_cast<size_t>(std::min(hi, end) - base);
      size_t at = FirstMatchInRun(run, from, to, finder);
      if (at < to) return base + static_cast<int64_t>(at);
    }
    base = end;
  }
  return -1;
}

int64_t NextInList(const DirO& d, int64_t cur, const TextFinder& finder) {
  int64_t at = FirstInList(d, cur + 1, d.DirNr() + int64_t{d.FileNr()}, finder);
  if (at < 0) at = FirstInList(d, 0, cur, finder);
  return at < 0 ? cur : at;
}

}  // namespace

int64_t NextMatch(const DirO& dir, int64_t cur, std::string_view s, bool utf8) {
  return NextInList(dir, cur, TextFinder(s, utf8));
}

int64_t NextMatch(std::span<const ItemP> items, int64_t cur, std::string_view s, bool utf8) {
  const int64_t count = static_cast<int64_t>(items.size());
  if (s.empty() || count <= 1) {
    // The empty string matches an entry whose name or description is empty.
    int64_t at = cur;
    for (;;) {
      at = at + 1 == count ? 0 : at + 1;
      if (at == cur || items[static_cast<size_t>(at)]->Matches(s)) return at;
    }
  }
  const TextFinder finder(s, utf8);
  if (const DirO* d = ListOwner(items)) return NextInList(*d, cur, finder);
  int64_t at = cur;
  for (;;) {
    at = at + 1 == count ? 0 : at + 1;
    if (at == cur || finder.Matches(*items[static_cast<size_t>(at)])) return at;
  }
}

}  // namespace xov::tree
