// A part of a tree built apart from it: the entries of some of an index's
// blocks, made on a thread of their own with storage of their own, and
// moved into their real directories afterwards, in the index's order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "tree/arena.h"
#include "tree/block_pool.h"
#include "tree/item.h"
#include "tree/remap_list.h"

namespace xov::tree {

class Part {
 public:
  // The part's storage takes its blocks from `pool`, which the parts built
  // at the same time share.
  explicit Part(std::shared_ptr<BlockPool> pool);
  ~Part();
  Part(const Part&) = delete;
  Part& operator=(const Part&) = delete;

  // The directory that gathers the current block's entries: AddFile and
  // AddDir on it as on the block's real directory.
  DirP Block();
  // Ends the current block; its entries wait to be moved. The next Block()
  // starts the next one.
  void EndBlock();
  // The current block has no entries so far.
  bool BlockEmpty() const;
  // Goes on in what the part built before it on this thread left of its
  // blocks (see Arena::Rest).
  void GoOnIn(const Arena::Rest& rest);
  // The parse of the part has ended: what is left of its blocks.
  Arena::Rest Ended();
  // What the part's blocks hold, for the tree to make room for.
  struct Count {
    size_t runs = 0, dirs = 0, parts = 0;
  };
  Count Holds() const;
  // Makes room in the tree of `top` for that much more, its lists growing
  // by half at least, so that parts moved in one after another grow none
  // of them step by step.
  static void MakeRoom(DirO& top, const Count& more);
  // Moves block `i`'s entries behind those `into` has, as if they had been
  // added to it now. Blocks are moved in their order, each once. A block of
  // many directories calls `now_and_then` between them, now and then.
  void MoveBlock(size_t i, DirP into, const std::function<void()>& now_and_then = {});
  // Hands the storage of every moved entry to the tree of `top`, which must
  // be where they were moved to. The part cannot be used afterwards.
  void GiveTo(DirO& top);

 private:
  struct Holder;
  struct Taken {
    uint32_t run_f, run_l;  // in the part's runs
    uint32_t file_nr;
    DirP dir_f;
    uint32_t dir_nr;
    uint64_t files_at;  // files made in the part before the block
  };
  std::unique_ptr<Store> store_;
  std::unique_ptr<Holder> holder_;
  // Grown without copies and given back whole once linked: in the
  // thread's heap, copies and freed records would stay resident (a thread
  // parses several parts, each of up to some 10^5 blocks).
  RemapList<Taken> blocks_;
};

}  // namespace xov::tree
