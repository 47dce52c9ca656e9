// A list view's entries: walked lazily in a directory's own lists, with a
// mark every Stride entries so that going back is a short walk too.
#include "browser/entry_list.h"

#include <algorithm>

namespace xov::browser {

EntryList::EntryList(const tree::DirO& dir)
    : dir_(&dir), size_(dir.DirNr() + int64_t{dir.FileNr()}), dirs_(dir.DirNr()) {
  if (size_ == 0) return;
  here_ = dirs_ > 0 ? tree::ItemP(dir.DirF()) : tree::ItemP(dir.FileF());
  marks_.push_back(here_);
}

EntryList::EntryList(std::span<const tree::ItemP> items)
    : items_(items), size_(static_cast<int64_t>(items.size())) {}

tree::ItemP EntryList::Seek(int64_t at) const {
  // From the nearest mark at or before `at`, unless the walk's place is
  // nearer.
  const int64_t mark = std::min(at / Stride, static_cast<int64_t>(marks_.size()) - 1);
  if (at < at_ || mark * Stride > at_) {
    at_ = mark * Stride;
    here_ = marks_[static_cast<size_t>(mark)];
  }
  while (at_ < at) Step();
  return here_;
}

int64_t EntryList::Find(const tree::ItemO* e) const {
  if (dir_ == nullptr) return std::find(items_.begin(), items_.end(), e) - items_.begin();
  if (e == nullptr || e->Mum() != dir_) return size_;
  // A directory's entries of one kind come in one stretch of the list.
  for (int64_t i = e->IsDir() ? 0 : dirs_, end = e->IsDir() ? dirs_ : size_; i < end; ++i)
    if ((*this)[i] == e) return i;
  return size_;
}

}  // namespace xov::browser
