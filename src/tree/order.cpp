// Sorting a directory's entries. A million files sort in a few tens of
// milliseconds: each is given a 64-bit key once (the name's first eight
// bytes folded, the size, the date), on several threads for a big
// directory; the records of key and place are split by their key's top
// bits and each part radix-sorted on a thread of its own; only names whose
// keys are equal go to the entries' text.
#include "tree/order.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <thread>

#include "tree/upper.h"

namespace xov::tree {

namespace {

// An entry's sort key and its place among the entries sorted: 16 bytes,
// which the sort moves several times.
struct Keyed {
  uint64_t key;
  uint32_t at;
};

// Below this many entries one thread does everything.
constexpr size_t ParallelFrom = size_t{1} << 15;

int Threads(size_t n) {
  if (n < ParallelFrom) return 1;
  const unsigned hw = std::thread::hardware_concurrency();
  return static_cast<int>(std::clamp<unsigned>(hw, 1, 8));
}

// Runs work(i) for i in [0, n) on `threads` threads, each taking the next
// i not taken yet.
template <class Work>
void ForEachOnThreads(size_t n, int threads, Work&& work) {
  std::atomic<size_t> next{0};
  auto run = [&] {
    for (size_t i; (i = next.fetch_add(1)) < n;) work(i);
  };
  std::vector<std::thread> helpers;
  for (int t = 1; t < threads; ++t) helpers.emplace_back(run);
  run();
  for (std::thread& h : helpers) h.join();
}

// Sorts v[first, last) by the key's bits below `bits`, keeping the order of
// equal keys: a radix sort by bytes, least significant first, that skips
// the bytes all keys share. `spare` is room of the same size.
void LsdSort(Keyed* v, Keyed* spare, size_t n, int bits) {
  if (n < 64) {
    std::stable_sort(v, v + n, [](const Keyed& a, const Keyed& b) { return a.key < b.key; });
    return;
  }
  const int digits = (bits + 7) / 8;
  std::array<std::array<uint32_t, 256>, 8> counts{};
  for (size_t i = 0; i < n; ++i)
    for (int d = 0; d < digits; ++d) ++counts[d][v[i].key >> (8 * d) & 0xFF];
  Keyed* from = v;
  Keyed* to = spare;
  for (int d = 0; d < digits; ++d) {
    std::array<uint32_t, 256>& c = counts[d];
    if (c[from[0].key >> (8 * d) & 0xFF] == n) continue;  // one value: nothing moves
    uint32_t sum = 0;
    for (uint32_t& k : c) {
      const uint32_t here = k;
      k = sum;
      sum += here;
    }
    for (size_t i = 0; i < n; ++i) to[c[from[i].key >> (8 * d) & 0xFF]++] = from[i];
    std::swap(from, to);
  }
  if (from != v) std::copy(from, from + n, v);
}

// Sorts by key, smallest first, keeping the order of equal keys: split by
// the key's top 11 bits (those of the highest key that differ from the
// lowest), then each part sorted by the bits below on its own.
template <class Settle>
void SortKeyed(std::vector<Keyed>& v, Settle&& settle) {
  const size_t n = v.size();
  if (n < 2) return;
  uint64_t lo = ~uint64_t{0}, hi = 0;
  for (const Keyed& k : v) lo = std::min(lo, k.key), hi = std::max(hi, k.key);
  if (lo == hi) {
    settle(v.data(), v.data() + n);
    return;
  }
  const uint64_t spread = lo ^ hi;
  const int top = 64 - __builtin_clzll(spread);  // bits below it are all that differ
  const int low_bits = std::max(0, top - 11);
  std::vector<uint32_t> start(2049, 0);
  auto bucket = [&](const Keyed& k) {
    return static_cast<size_t>((top == 64 ? k.key : k.key & ((uint64_t{1} << top) - 1)) >>
                               low_bits);
  };
  for (const Keyed& k : v) ++start[bucket(k) + 1];
  for (size_t b = 1; b < start.size(); ++b) start[b] += start[b - 1];
  std::vector<Keyed> spare(n);
  {
    std::vector<uint32_t> fill(start.begin(), start.end() - 1);
    for (const Keyed& k : v) spare[fill[bucket(k)]++] = k;
  }
  v.swap(spare);
  ForEachOnThreads(2048, Threads(n), [&](size_t b) {
    const size_t first = start[b], count = start[b + 1] - first;
    if (count < 2) return;
    LsdSort(v.data() + first, spare.data() + first, count, low_bits);
    settle(v.data() + first, v.data() + first + count);
  });
}

// Gives each record of items[first, last) its key, in parts on threads for
// a big directory.
template <class KeyOf>
std::vector<Keyed> KeysOf(const std::vector<ItemP>& items, size_t first, size_t last,
                          KeyOf key_of) {
  const size_t n = last - first;
  std::vector<Keyed> keyed(n);
  constexpr size_t Chunk = size_t{1} << 14;
  ForEachOnThreads((n + Chunk - 1) / Chunk, Threads(n), [&](size_t c) {
    for (size_t i = c * Chunk; i < std::min(n, (c + 1) * Chunk); ++i)
      keyed[i] = {key_of(*items[first + i]), static_cast<uint32_t>(i)};
  });
  return keyed;
}

// Eight bytes of a name from `from` on, folded, as a number that orders as
// the bytes do; past the name's end come zeros, which sort first.
uint64_t NameKey(std::string_view name, size_t from) {
  uint64_t key = 0;
  const size_t end = std::min(name.size(), from + 8);
  for (size_t i = from; i < end; ++i) key = key << 8 | Upper(static_cast<uint8_t>(name[i]));
  const size_t got = end > from ? end - from : 0;
  return got == 0 ? 0 : key << (8 * (8 - got));
}

// Folded, then byte by byte.
bool NameBefore(std::string_view a, std::string_view b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const uint8_t x = Upper(static_cast<uint8_t>(a[i])), y = Upper(static_cast<uint8_t>(b[i]));
    if (x != y) return x < y;
  }
  if (a.size() != b.size()) return a.size() < b.size();
  return a < b;
}

// Names whose first eight bytes fold alike, in v[first, last) sorted by
// those, are put in order by the rest: the next eight bytes (`next`, by
// place), then the whole names; equal names keep the index's order.
void SettleNameTies(Keyed* first, Keyed* last, const std::vector<uint64_t>& next,
                    const ItemP* items) {
  for (Keyed* a = first; a < last;) {
    Keyed* b = a + 1;
    while (b < last && b->key == a->key) ++b;
    if (b - a > 1)
      std::sort(a, b, [&](const Keyed& x, const Keyed& y) {
        if (next[x.at] != next[y.at]) return next[x.at] < next[y.at];
        const std::string_view p = items[x.at]->Name(), q = items[y.at]->Name();
        if (NameBefore(p, q)) return true;
        if (NameBefore(q, p)) return false;
        return x.at < y.at;
      });
    a = b;
  }
}

// items[first, first + sorted.size()) in the order of the sorted records.
void Arrange(std::vector<ItemP>& items, size_t first, const std::vector<Keyed>& sorted) {
  const ItemP* base = items.data() + first;
  std::vector<ItemP> in_order(sorted.size());
  for (size_t i = 0; i < sorted.size(); ++i) in_order[i] = base[sorted[i].at];
  std::copy(in_order.begin(), in_order.end(), items.begin() + static_cast<std::ptrdiff_t>(first));
}

// Sorts items[first, last) by the key `key_of` gives each, smallest first,
// ties in the order they came.
template <class KeyOf>
void SortRange(std::vector<ItemP>& items, size_t first, size_t last, KeyOf key_of) {
  std::vector<Keyed> keyed = KeysOf(items, first, last, key_of);
  SortKeyed(keyed, [](Keyed*, Keyed*) {});
  Arrange(items, first, keyed);
}

void SortByName(std::vector<ItemP>& items, size_t first, size_t last) {
  std::vector<Keyed> keyed =
      KeysOf(items, first, last, [](const ItemO& e) { return NameKey(e.Name(), 0); });
  std::vector<uint64_t> next(keyed.size());
  for (size_t i = 0; i < next.size(); ++i) next[i] = NameKey(items[first + i]->Name(), 8);
  const ItemP* base = items.data() + first;
  SortKeyed(keyed, [&](Keyed* a, Keyed* b) { SettleNameTies(a, b, next, base); });
  Arrange(items, first, keyed);
}

}  // namespace

EntryOrder NextOrder(EntryOrder order, bool dates) {
  switch (order) {
    case EntryOrder::Index:
      return EntryOrder::Name;
    case EntryOrder::Name:
      return EntryOrder::Size;
    case EntryOrder::Size:
      return dates ? EntryOrder::Date : EntryOrder::Index;
    case EntryOrder::Date:
      break;
  }
  return EntryOrder::Index;
}

std::string_view OrderName(EntryOrder order) {
  switch (order) {
    case EntryOrder::Index:
      return "index order";
    case EntryOrder::Name:
      return "name";
    case EntryOrder::Size:
      return "size, largest first";
    case EntryOrder::Date:
      return "date, newest first";
  }
  return "";
}

std::vector<ItemP> EntriesInOrder(const DirO& dir, EntryOrder order, ListingToday today) {
  std::vector<ItemP> items;
  items.reserve(static_cast<size_t>(dir.DirNr()) + dir.FileNr());
  for (DirP d = dir.DirF(); d; d = d->NextDir()) items.push_back(d);
  const size_t dirs = items.size();
  for (FileP f = dir.FileF(); f; f = f->NextFile()) items.push_back(f);
  const size_t all = items.size();
  switch (order) {
    case EntryOrder::Index:
      break;
    case EntryOrder::Name:
      SortByName(items, 0, dirs);
      SortByName(items, dirs, all);
      break;
    case EntryOrder::Size:
      // Largest first: the complement of the size sorts smallest first.
      SortRange(items, dirs, all, [](const ItemO& e) {
        return ~static_cast<uint64_t>(static_cast<const FileO&>(e).Size() + (int64_t{1} << 31));
      });
      break;
    case EntryOrder::Date: {
      // Newest first; no date sorts after every date.
      auto by_date = [today](const ItemO& e) {
        const std::optional<int64_t> key = ListingDateKey(e.Desc(), today);
        return key ? (uint64_t{1} << 62) - static_cast<uint64_t>(*key) : ~uint64_t{0};
      };
      SortRange(items, 0, dirs, by_date);
      SortRange(items, dirs, all, by_date);
      break;
    }
  }
  return items;
}

}  // namespace xov::tree
