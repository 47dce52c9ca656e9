// The entries a list view shows, by place. A directory in the index's order
// is read from the tree's own lists as far as the view looks, so that a
// directory of millions of entries opens without a list of its own; any
// other order, and the entries a search found, are a vector.
#pragma once

#include <cstdint>
#include <vector>

#include "tree/item.h"

namespace xov::browser {

class EntryList {
 public:
  EntryList() = default;
  // `dir`'s subdirectories, then its files, as the index lists them.
  explicit EntryList(const tree::DirO& dir);
  explicit EntryList(std::vector<tree::ItemP> items);

  int64_t Size() const { return size_; }
  // The entry at `at`, 0 <= at < Size(). Near the place looked at last,
  // or going on from it, it is a step or a few away in index order.
  tree::ItemP operator[](int64_t at) const;
  // The place of `e`, or Size() when the list does not hold it.
  int64_t Find(const tree::ItemO* e) const;
  // The directory whose list this is, entry for entry, when in index order.
  const tree::DirO* Owner() const { return dir_; }
  // The entries when the list is a vector (Owner() is null).
  const std::vector<tree::ItemP>& Vector() const { return items_; }
  void Clear() { *this = EntryList(); }

 private:
  void Step() const;

  const tree::DirO* dir_ = nullptr;  // null: the list is items_
  std::vector<tree::ItemP> items_;
  int64_t size_ = 0;
  int64_t dirs_ = 0;
  // In index order: every Stride-th entry as far as the lists were walked,
  // and the entry looked at last, the walk's place.
  static constexpr int64_t Stride = 256;
  mutable std::vector<tree::ItemP> marks_;
  mutable int64_t at_ = 0;
  mutable tree::ItemP here_ = nullptr;
};

}  // namespace xov::browser
