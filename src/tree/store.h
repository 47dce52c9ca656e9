// The storage of one tree: the arena that holds every entry and its text,
// the runs of files that lie one after another, the directories in the
// order they were made, and the table that finds a directory by its parent
// and name. Only the tree's own code and its searches look in here.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "tree/arena.h"
#include "tree/item.h"
#include "tree/remap_list.h"

namespace xov::tree {

inline constexpr uint32_t kNoRun = UINT32_MAX;

// Every directory below the top, in the order made; the places in it are
// the directories' links to each other (see DirO::Links).
using DirList = RemapList<DirP>;

// Files of one directory that lie one after another, their texts too: a
// search scans the text of a run in one pass. A directory whose block
// comes in one piece has a run or a few (a run ends with its arena block or
// its segment of the files stream, 1,023 files).
struct TextRun {
  FileP first;
  const char* text;      // the first file's text
  const char* text_end;  // just past the last file's text
  uint32_t count;
  uint32_t next;         // the directory's next run, or kNoRun
  uint64_t first_index;  // files made in the tree before `first`
  DirP dir;              // whose list the files are in

  FileP At(size_t i) const { return first + i; }
  // Offset in the run's text where file i's text starts.
  size_t TextAt(size_t i) const { return static_cast<size_t>(At(i)->text_ - text); }
  size_t TextEndOf(size_t i) const { return static_cast<size_t>(At(i)->TextEnd() - text); }
};

// The head of a segment of the files stream (see arena.h): a file finds its
// storage there, and its directory through the runs that start in the
// segment, which lie in a row in the storage's list of runs.
struct SegmentHead {
  Store* store;
  uint32_t first_run;
  uint32_t runs;
};
// The directories stream is cut into segments too, whose heads only the
// storage is read from.
inline SegmentHead& HeadOf(const void* entry) {
  return *reinterpret_cast<SegmentHead*>(reinterpret_cast<uintptr_t>(entry) &
                                         ~uintptr_t{Arena::kSegment - 1});
}

// Directories by (parent, name): open addressing over the directories'
// places in the list of all of them, the first of equal names kept, so a
// header's path is found in constant time per segment. A slot keeps 32 bits
// of its directory's hash beside the place: a probe and a rehash look at
// no directory unless the hashes agree (millions of directories inserted
// one by one would otherwise wait on a cache miss or two per probe).
class DirTable {
 public:
  DirP Find(const DirList& dirs, const DirO* mum, std::string_view name);
  // Adds dirs.back() unless its parent has a subdirectory of that name.
  // The slot is looked at only a few additions later, when its cache line
  // has come in (a block of many directories adds them in a row); Find
  // enters what waits first.
  void Add(const DirList& dirs);
  // Up to `more` directories are to come: the table's next growth makes
  // room for them all, not step by step, and a table that fills in earnest
  // grows now. It grows only as directories are entered, so equal names,
  // of which one is entered, take no room.
  void Reserve(const DirList& dirs, size_t more);
  void Clear();

 private:
  struct Slot {
    uint32_t at;  // place in the list + 1; 0 is empty
    uint32_t hash;
  };
  static uint32_t Hash(const DirO* mum, std::string_view name);
  void Grow();
  void Enter(const DirList& dirs, Slot slot);
  void EnterWaiting(const DirList& dirs);
  RemapList<Slot> slots_;  // zero is an empty slot
  size_t used_ = 0;
  size_t expected_ = 0;  // directories entered and to come
  static constexpr size_t kWaiting = 16;
  Slot waiting_[kWaiting];
  size_t waiting_from_ = 0, waiting_n_ = 0;
};

struct Store {
  Arena arena;
  // Lists that grow in place (see remap_list.h): a tree of millions of
  // directories holds them next to nothing else.
  RemapList<TextRun> runs;  // in the order their first files were made
  DirList dirs;
  DirTable table;
  // For a file whose next file lies elsewhere: that next file.
  std::unordered_map<const FileO*, FileP> next_apart;
  uint64_t files = 0;  // files made so far
  // Directories are listed and entered in the table; not in a part's
  // storage, whose directories are looked up only once moved into their
  // tree (and only counted before).
  bool look_up = true;
  size_t dirs_apart = 0;
  // In a part's storage: the first and the last directory of the block
  // being parsed, chained through DirO::block_next_.
  DirP block_first = nullptr, block_last = nullptr;
  // The storage of parts built apart and moved in (see part.h).
  std::vector<std::unique_ptr<Store>> parts;

  void Clear();
};

inline Store& DirO::Own() const {
  return mum_ == nullptr ? *static_cast<const TopO*>(this)->store_ : *HeadOf(this).store;
}

}  // namespace xov::tree
