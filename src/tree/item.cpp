// Construction, lookup and disposal of tree entries. Entries and their text
// are bump-allocated in the tree's arena; the runs, the directory table and
// the list links are the only ways between them.
#include "tree/item.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>
#include <new>

#include "tree/store.h"

namespace xov::tree {

namespace {
// Builds a tree by appending: AddFile and AddDir put each new entry at the end of its directory's
// list, and FindDir creates what a path lacks. A file stores no link to its neighbour; files
// adjacent in memory form runs, from which NextFile, FileL and Dir work out order and owner.
// Directories are linked by pointers and looked up by parent and name in a hash table. The entries
// of one tree share a Store, so adding to any directory changes the same runs, counts and arena.
ItemPresenter* presenter = nullptr;

static_assert(sizeof(void*) != 8 || sizeof(FileO) == 16, "a file entry should stay at 16 bytes");
static_assert(sizeof(FileO) <= Arena::kSegmentHead && Arena::kSegmentHead >= sizeof(SegmentHead),
              "a segment's head takes the place of a file");
static_assert(sizeof(void*) != 8 || sizeof(DirO) <= 40,
              "a directory entry should stay at 40 bytes");
static_assert(sizeof(TopO) == sizeof(DirO) + 2 * sizeof(void*),
              "a top's text address lies right behind its directory");
// A directory and the text behind it lie within one segment of the
// directories stream, whose head names the storage.
constexpr size_t kDirTextMost = 1024;
static_assert(sizeof(DirO) + kDirTextMost <= Arena::kSegment - Arena::kSegmentHead);
static_assert(ItemO::LengthsBytes(kDirTextMost, 0) == 0 &&
                  ItemO::LengthsBytes(0, kDirTextMost) == 0,
              "a text behind its directory needs no lengths in front");

// Puts the name and the description at `at`, behind their lengths when
// bits_ cannot hold them; the text's start.
const char* PlaceText(char* at, std::string_view name, std::string_view desc) {
  if (ItemO::LengthsBytes(name.size(), desc.size()) != 0) {
    const ItemO::Lengths lengths{name.size(), desc.size()};
    std::memcpy(at, &lengths, sizeof lengths);
    at += sizeof lengths;
  }
  if (!name.empty()) std::memcpy(at, name.data(), name.size());
  if (!desc.empty()) std::memcpy(at + name.size(), desc.data(), desc.size());
  return at;
}

// Bytes a name and description take in the tree's text.
size_t TextBytes(std::string_view name, std::string_view desc) {
  return ItemO::LengthsBytes(name.size(), desc.size()) + name.size() + desc.size();
}

// The name and description copied into the text stream of `store`.
const char* FileText(Store& store, std::string_view name, std::string_view desc) {
  char* t = static_cast<char*>(store.arena.Allocate(Arena::kText, TextBytes(name, desc), 1));
  return PlaceText(t, name, desc);
}
}  // namespace

void SetPresenter(ItemPresenter* p) {
  presenter = p;
}
ItemPresenter* Presenter() {
  return presenter;
}

ItemO::ItemO(size_t name_len, size_t desc_len, uint32_t kind)
    : bits_(LengthsBytes(name_len, desc_len) != 0
                ? kNameMask | kind
                : static_cast<uint32_t>(name_len) | static_cast<uint32_t>(desc_len) << kDescShift |
                      kind) {}

ItemO::Lengths ItemO::LongLengths() const {
  Lengths lengths;
  std::memcpy(&lengths, Text() - sizeof lengths, sizeof lengths);
  return lengths;
}

// The kind bit picks the class here and in the methods below, since a 16-byte file entry has no
// room for a virtual table pointer.
DirP ItemO::Mum() const {
  if (IsDir()) return static_cast<const DirO*>(this)->Mum();
  return static_cast<const FileO*>(this)->Dir();
}

void ItemO::Show(int row, bool highlighted) {
  if (!presenter) return;
  if (IsDir()) {
    presenter->ShowDir(static_cast<const DirO&>(*this), row, highlighted);
  } else {
    presenter->ShowFile(static_cast<const FileO&>(*this), row, highlighted);
  }
}

void ItemO::Select() {
  if (!presenter) return;
  if (IsDir()) {
    presenter->SelectDir(static_cast<DirO&>(*this));
  } else {
    presenter->SelectFile(static_cast<FileO&>(*this));
  }
}

ItemP ItemO::Next() const {
  if (IsDir()) return static_cast<const DirO*>(this)->NextDir();
  return static_cast<const FileO*>(this)->NextFile();
}

namespace {
// The text of a file made outside any list, behind the directory it was
// made for: such a file lies in no segment that could name it.
const char* LooseText(Store& store, DirP mum, std::string_view name, std::string_view desc) {
  char* t = static_cast<char*>(
      store.arena.Allocate(Arena::kText, sizeof(DirP) + TextBytes(name, desc), 1));
  std::memcpy(t, &mum, sizeof(DirP));
  return PlaceText(t + sizeof(DirP), name, desc);
}
}  // namespace

int32_t FileO::Kept(int64_t size) {
  // No index gives a negative size; one the tree is handed stays apart
  // from the kilobytes.
  if (size < 0) return static_cast<int32_t>(std::max<int64_t>(size, 1 - kFirstKb));
  if (size <= INT32_MAX) return static_cast<int32_t>(size);
  // Rounded as the size column rounds (exact halves to even), up to 2 TiB.
  const double kb = std::nearbyint(static_cast<double>(size) / 1024.0);
  return kb >= INT32_MAX ? -INT32_MAX : -static_cast<int32_t>(kb);
}

FileO::FileO(std::string_view name, std::string_view desc, int64_t size, DirP mum)
    : FileO(LooseText(mum->Own(), mum, name, desc), name.size(), desc.size(), size,
            kApartBit | kLooseBit) {}

FileP FileO::NextFile() const {
  // The file after this one in the arena, unless the list goes on elsewhere
  // (or ends, or this file is in no list at all).
  if ((bits_ & kApartBit) == 0) return const_cast<FileP>(this + 1);
  if ((bits_ & kLooseBit) != 0) return nullptr;
  // Both the last file of a list and one whose successor lies elsewhere carry kApartBit; only the
  // latter has an entry in the map.
  const auto& apart = HeadOf(this).store->next_apart;
  auto at = apart.find(this);
  return at == apart.end() ? nullptr : at->second;
}

DirP FileO::Dir() const {
  if ((bits_ & kLooseBit) != 0) {
    DirP mum;
    std::memcpy(&mum, text_ - LengthsBytes(NameLen(), DescLen()) - sizeof(DirP), sizeof(DirP));
    return mum;
  }
  // The last of the segment's runs that starts at or before this file.
  const SegmentHead& head = HeadOf(this);
  const RemapList<TextRun>& runs = head.store->runs;
  const auto me = reinterpret_cast<uintptr_t>(this);
  uint32_t lo = head.first_run, hi = head.first_run + head.runs;
  while (hi - lo > 1) {
    const uint32_t mid = lo + (hi - lo) / 2;
    if (reinterpret_cast<uintptr_t>(runs[mid].first) <= me) {
      lo = mid;
    } else {
      hi = mid;
    }
  }
  return runs[lo].dir;
}

DirO::DirO(size_t name_len, size_t desc_len, DirP mum, uint32_t text_bit)
    : ItemO(name_len, desc_len, kDirBit | text_bit), mum_(mum), run_f_(kNoRun), run_l_(kNoRun) {}

DirO::DirO(std::string_view desc)
    : ItemO(0, desc.size(), kDirBit | kTextElsewhereBit),
      mum_(nullptr),
      run_f_(kNoRun),
      run_l_(kNoRun) {}

TopO::TopO(std::string_view desc, Store* store) : DirO(desc), text_(desc.data()), store_(store) {
  assert(Desc().data() == desc.data());
}

std::string DirO::FName() const {
  size_t len = 0;
  for (const DirO* d = this; d->mum_; d = d->mum_) len += 1 + d->NameLen();
  std::string path(len, '/');
  for (const DirO* d = this; d->mum_; d = d->mum_) {
    len -= d->NameLen();
    if (d->NameLen() > 0) std::memcpy(path.data() + len, d->DirText(), d->NameLen());
    --len;  // the slash in front of the name
  }
  return path;
}

void DirO::AddFile(std::string_view name, std::string_view desc, int64_t size) {
  Store& s = Own();
  const char* text = FileText(s, name, desc);
  void* at = s.arena.Allocate(Arena::kFiles, sizeof(FileO), alignof(FileO));
  FileP f = new (at) FileO(text, name.size(), desc.size(), size, kApartBit);
  const bool segment_start =
      (reinterpret_cast<uintptr_t>(f) & (Arena::kSegment - 1)) == Arena::kSegmentHead;
  if (segment_start) HeadOf(f) = {&s, static_cast<uint32_t>(s.runs.size()), 0};
  FileP last = FileL();
  if (last && f == last + 1 && text == last->TextEnd()) {
    // Right behind the last file, text and all: the run grows.
    last->bits_ &= ~kApartBit;
    TextRun& run = s.runs[run_l_];
    ++run.count;
    run.text_end = f->TextEnd();
  } else {
    if (last) s.next_apart.emplace(last, f);
    auto index = static_cast<uint32_t>(s.runs.size());
    s.runs.push_back({f, text, f->TextEnd(), 1, kNoRun, s.files, this});
    ++HeadOf(f).runs;
    if (run_l_ == kNoRun) {
      run_f_ = index;
    } else {
      s.runs[run_l_].next = index;
    }
    run_l_ = index;
  }
  ++file_nr_;
  ++s.files;
}

void DirO::AddDir(std::string_view name, std::string_view desc) {
  Store& s = Own();
  // The directory's text lies right behind it, unless it is too long for
  // a piece of a segment (which real indexes never hold).
  const size_t text_bytes = TextBytes(name, desc);
  const bool text_behind = text_bytes <= kDirTextMost;
  char* at = static_cast<char*>(s.arena.Allocate(
      Arena::kDirs, sizeof(DirO) + (text_behind ? text_bytes : sizeof(const char*)),
      alignof(DirO)));
  if ((reinterpret_cast<uintptr_t>(at) & (Arena::kSegment - 1)) == Arena::kSegmentHead)
    HeadOf(at) = {&s, 0, 0};
  if (text_behind) {
    PlaceText(at + sizeof(DirO), name, desc);
  } else {
    const char* text = FileText(s, name, desc);
    std::memcpy(at + sizeof(DirO), &text, sizeof text);
  }
  DirP d = new (at) DirO(name.size(), desc.size(), this, text_behind ? 0 : kTextElsewhereBit);
  d->files_before_ = static_cast<uint32_t>(std::min<uint64_t>(s.files, UINT32_MAX));
  if (s.look_up) {
    Enlist(s, d);
  } else {
    // A part's directories are listed once moved in; till then they are
    // chained in the order made.
    d->block_next_ = nullptr;
    if (s.block_last) {
      s.block_last->block_next_ = d;
    } else {
      s.block_first = d;
    }
    s.block_last = d;
    ++dir_nr_;
    ++s.dirs_apart;
  }
}

void DirO::Enlist(Store& s, DirP d) {
  if (s.dirs.size() >= kNoDir) throw std::bad_alloc();  // no place left for a link
  const auto place = static_cast<uint32_t>(s.dirs.size());
  s.dirs.push_back(d);
  if (links_.last == kNoDir) {
    d->links_.next = place;
  } else {
    DirO& last = *s.dirs[links_.last];
    d->links_.next = last.links_.next;
    last.links_.next = place;
  }
  links_.last = place;
  ++dir_nr_;
  s.table.Add(s.dirs);
}

DirP DirO::DirF() const {
  if (links_.last == kNoDir) return nullptr;
  const DirList& dirs = Own().dirs;
  return dirs[dirs[links_.last]->links_.next];
}

DirP DirO::DirL() const {
  return links_.last == kNoDir ? nullptr : Own().dirs[links_.last];
}

DirP DirO::NextDir() const {
  if (mum_ == nullptr) return nullptr;
  const DirList& dirs = Own().dirs;
  return dirs[mum_->links_.last] == this ? nullptr : dirs[links_.next];
}

const Store& DirO::Storage() const {
  return Own();
}

FileP DirO::FileF() const {
  // The first file of the first run: a directory keeps no link of its own.
  return run_f_ == kNoRun ? nullptr : Own().runs[run_f_].first;
}

FileP DirO::FileL() const {
  if (run_l_ == kNoRun) return nullptr;
  const TextRun& run = Own().runs[run_l_];
  return run.At(run.count - 1);
}

DirP DirO::SubDir(std::string_view name) const {
  Store& s = Own();
  return s.table.Find(s.dirs, this, name);
}

DirP DirO::FindDir(std::string_view path) {
  DirP here = this;
  while (!path.empty()) {
    size_t slash = path.find('/');
    std::string_view head = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    if (head.empty()) continue;
    DirP found = here->SubDir(head);
    if (!found) {
      here->AddDir(head, {});
      found = here->DirL();
    }
    here = found;
  }
  return here;
}

void DirO::Clear() {
  if (mum_ == nullptr) Own().Clear();
  links_ = {kNoDir, kNoDir};
  file_nr_ = dir_nr_ = 0;
  run_f_ = run_l_ = kNoRun;
}

RootO::RootO() : TopO("Root directory", new Store), own_(&const_cast<Store&>(Storage())) {}

RootO::~RootO() = default;

void RootO::FaultAhead(bool on) {
  own_->arena.FaultAhead(on);
}

void RootO::HugePages(bool on) {
  own_->arena.HugePages(on);
}

// The storage.

void Store::Clear() {
  arena.Release();
  runs.Release();
  dirs.Release();
  table.Clear();
  std::unordered_map<const FileO*, FileP>().swap(next_apart);
  files = 0;
  dirs_apart = 0;
  block_first = block_last = nullptr;
  parts.clear();
}

uint32_t DirTable::Hash(const DirO* mum, std::string_view name) {
  uint64_t h = std::hash<std::string_view>()(name);
  h ^= reinterpret_cast<uintptr_t>(mum) * 0x9E3779B97F4A7C15ULL;
  h *= 0xFF51AFD7ED558CCDULL;
  return static_cast<uint32_t>(h >> 32);
}

DirP DirTable::Find(const DirList& dirs, const DirO* mum, std::string_view name) {
  EnterWaiting(dirs);
  if (slots_.empty()) return nullptr;
  const size_t mask = slots_.size() - 1;
  const uint32_t hash = Hash(mum, name);
  for (size_t i = hash & mask;; i = (i + 1) & mask) {
    const Slot& s = slots_[i];
    if (s.at == 0) return nullptr;
    if (s.hash != hash) continue;
    DirP d = dirs[s.at - 1];
    if (d->Mum() == mum && d->Name() == name) return d;
  }
}

void DirTable::Add(const DirList& dirs) {
  const DirP d = dirs.back();
  const Slot slot{static_cast<uint32_t>(dirs.size()), Hash(d->Mum(), d->Name())};
  if (waiting_n_ == kWaiting) {
    Enter(dirs, waiting_[waiting_from_]);
    waiting_from_ = (waiting_from_ + 1) % kWaiting;
    --waiting_n_;
  }
  if (!slots_.empty()) __builtin_prefetch(&slots_[slot.hash & (slots_.size() - 1)]);
  waiting_[(waiting_from_ + waiting_n_) % kWaiting] = slot;
  ++waiting_n_;
}

void DirTable::EnterWaiting(const DirList& dirs) {
  for (; waiting_n_ > 0; --waiting_n_) {
    Enter(dirs, waiting_[waiting_from_]);
    waiting_from_ = (waiting_from_ + 1) % kWaiting;
  }
}

void DirTable::Enter(const DirList& dirs, Slot slot) {
  if ((used_ + 1) * 4 > slots_.size() * 3) Grow();
  const DirP d = dirs[slot.at - 1];
  const size_t mask = slots_.size() - 1;
  for (size_t i = slot.hash & mask;; i = (i + 1) & mask) {
    Slot& s = slots_[i];
    if (s.at == 0) {
      s = slot;
      ++used_;
      return;
    }
    if (s.hash != slot.hash) continue;
    DirP there = dirs[s.at - 1];
    if (there->Mum() == d->Mum() && there->Name() == d->Name()) return;
  }
}

void DirTable::Reserve(const DirList& dirs, size_t more) {
  EnterWaiting(dirs);
  expected_ = std::max(expected_, used_ + more);
  // Where the table fills in earnest, it grows now, while it is small
  // beside what is to come: its old and new slots are in memory together.
  if (!slots_.empty() && used_ * 4 >= slots_.size() && expected_ * 4 > slots_.size() * 3) Grow();
}

void DirTable::Grow() {
  size_t want = std::max<size_t>(64, slots_.size() * 2);
  // The first table is small: the directories to come may all be one name.
  if (!slots_.empty())
    while (expected_ * 4 > want * 3) want *= 2;
  RemapList<Slot> old = std::move(slots_);
  slots_.AssignZeros(want);
  const size_t mask = slots_.size() - 1;
  for (const Slot& s : old) {
    if (s.at == 0) continue;
    size_t i = s.hash & mask;
    while (slots_[i].at != 0) i = (i + 1) & mask;
    slots_[i] = s;
  }
}

void DirTable::Clear() {
  waiting_from_ = waiting_n_ = 0;
  slots_.Release();
  used_ = expected_ = 0;
}

}  // namespace xov::tree
