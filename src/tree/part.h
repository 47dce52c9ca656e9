// A part of a tree built apart from it: the entries of some of an index's
// blocks, made on a thread of their own with storage of their own, and
// moved into their real directories afterwards, in the index's order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "tree/item.h"

namespace xov::tree {

class Part {
 public:
  Part();
  ~Part();
  Part(const Part&) = delete;
  Part& operator=(const Part&) = delete;

  // The directory that gathers the current block's entries: AddFile and
  // AddDir on it as on the block's real directory.
  DirP Block();
  // Ends the current block; its entries wait to be moved. The next Block()
  // starts the next one.
  void EndBlock();
  size_t Blocks() const { return blocks_.size(); }
  // Moves block `i`'s entries behind those `into` has, as if they had been
  // added to it now. Blocks are moved in their order, each once.
  void MoveBlock(size_t i, DirP into);
  // Hands the storage of every moved entry to the tree of `top`, which must
  // be where they were moved to. The part is empty afterwards.
  void GiveTo(DirO& top);

 private:
  struct Holder;
  struct Taken {
    uint32_t run_f, run_l;
    FileP file_f;
    uint32_t file_nr;
    DirP dir_f, dir_l;
    uint32_t dir_nr;
    uint64_t files_at;  // files made in the part before the block
  };
  std::unique_ptr<Store> store_;
  std::unique_ptr<Holder> holder_;
  std::vector<Taken> blocks_;
};

}  // namespace xov::tree
