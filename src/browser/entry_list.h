// The entries a list view shows, by place. A directory in the index's order
// is read from the tree's own lists as far as the view looks, so that a
// directory of millions of entries opens without a list of its own; any
// other order, and the entries a search found, are a list kept elsewhere
// (the list shows it, never copies it).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "tree/item.h"

namespace xov::browser {

class EntryList {
 public:
  EntryList() = default;
  // `dir`'s subdirectories, then its files, as the index lists them.
  explicit EntryList(const tree::DirO& dir);
  // `items`, which outlive the list.
  explicit EntryList(std::span<const tree::ItemP> items);

  int64_t Size() const { return size_; }
  // The entry at `at`, 0 <= at < Size(). Near the place looked at last,
  // or going on from it, it is a step or a few away in index order.
  tree::ItemP operator[](int64_t at) const {
    if (dir_ == nullptr) return items_[static_cast<size_t>(at)];
    if (at != at_ + 1) return Seek(at);
    Step();
    return here_;
  }
  // The place of `e`, or Size() when the list does not hold it.
  int64_t Find(const tree::ItemO* e) const;
  // The directory whose list this is, entry for entry, when in index order.
  const tree::DirO* Owner() const { return dir_; }
  // The entries when they are kept elsewhere (Owner() is null).
  std::span<const tree::ItemP> Vector() const { return items_; }
  void Clear() { *this = EntryList(); }

 private:
  tree::ItemP Seek(int64_t at) const;
  // One entry on in index order.
  void Step() const {
    ++at_;
    if (at_ > dirs_)
      here_ = static_cast<tree::FileP>(here_)->NextFile();
    else if (at_ == dirs_)
      here_ = dir_->FileF();
    else
      here_ = static_cast<tree::DirP>(here_)->NextDir();
    if (at_ == next_mark_) {
      marks_.push_back(here_);
      next_mark_ += Stride;
    }
  }

  const tree::DirO* dir_ = nullptr;  // null: the list is items_
  std::span<const tree::ItemP> items_;
  int64_t size_ = 0;
  int64_t dirs_ = 0;
  // In index order: every Stride-th entry as far as the lists were walked,
  // and the entry looked at last, the walk's place.
  static constexpr int64_t Stride = 256;
  mutable std::vector<tree::ItemP> marks_;
  mutable int64_t next_mark_ = Stride;  // the place of the mark to make next
  mutable int64_t at_ = 0;
  mutable tree::ItemP here_ = nullptr;
};

}  // namespace xov::browser
