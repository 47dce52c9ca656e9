// A list of plain elements in a mapping of its own, grown by remapping: the
// kernel moves its pages to the larger place instead of copying them, so a
// list that grows is never in memory twice (a vector's old and new copies
// are, while it copies), and the room past its last element takes none.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <type_traits>
#include <utility>

namespace xov::tree {

namespace remap {
// `bytes` (a multiple of a page) of a fresh mapping at `p`, which held
// `had` bytes (0: none yet), its contents kept; throws std::bad_alloc.
void* Resize(void* p, size_t had, size_t bytes);
void Unmap(void* p, size_t bytes);
size_t PageRound(size_t bytes);
}  // namespace remap

template <typename T>
class RemapList {
  static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);

 public:
  RemapList() = default;
  ~RemapList() { Release(); }
  RemapList(RemapList&& o) noexcept
      : data_(std::exchange(o.data_, nullptr)),
        size_(std::exchange(o.size_, 0)),
        capacity_(std::exchange(o.capacity_, 0)) {}
  RemapList& operator=(RemapList&& o) noexcept {
    if (this != &o) {
      Release();
      data_ = std::exchange(o.data_, nullptr);
      size_ = std::exchange(o.size_, 0);
      capacity_ = std::exchange(o.capacity_, 0);
    }
    return *this;
  }
  RemapList(const RemapList&) = delete;
  RemapList& operator=(const RemapList&) = delete;

  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  size_t capacity() const { return capacity_; }
  T& operator[](size_t i) { return data_[i]; }
  const T& operator[](size_t i) const { return data_[i]; }
  T& back() { return data_[size_ - 1]; }
  const T& back() const { return data_[size_ - 1]; }
  T* begin() { return data_; }
  T* end() { return data_ + size_; }
  const T* begin() const { return data_; }
  const T* end() const { return data_ + size_; }

  void push_back(const T& value) {
    if (size_ == capacity_) {
      const T copy = value;  // `value` may lie in the list, which moves
      reserve(capacity_ == 0 ? 1 : capacity_ * 2);
      data_[size_++] = copy;
      return;
    }
    data_[size_++] = value;
  }
  void pop_back() { --size_; }
  // Appends `n` elements from `from`, which must not lie in the list.
  void Append(const T* from, size_t n) {
    if (size_ + n > capacity_) reserve(std::max(size_ + n, capacity_ * 2));
    if (n > 0) std::memcpy(data_ + size_, from, n * sizeof(T));
    size_ += n;
  }
  // Room for `n` elements in all.
  void reserve(size_t n) {
    if (n <= capacity_) return;
    const size_t bytes = remap::PageRound(n * sizeof(T));
    data_ = static_cast<T*>(remap::Resize(data_, remap::PageRound(capacity_ * sizeof(T)), bytes));
    capacity_ = bytes / sizeof(T);
  }
  // Empties the list and gives its pages back.
  void Release() {
    if (data_ != nullptr) remap::Unmap(data_, remap::PageRound(capacity_ * sizeof(T)));
    data_ = nullptr;
    size_ = capacity_ = 0;
  }

 private:
  T* data_ = nullptr;
  size_t size_ = 0;
  size_t capacity_ = 0;
};

}  // namespace xov::tree
