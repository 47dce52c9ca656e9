// A list of plain elements that, once big, lies in a mapping of its own,
// grown by remapping: the kernel moves its pages to the larger place
// instead of copying them, so a big list that grows is never in memory
// twice (a vector's old and new copies are, while it copies), the room past
// its last element takes none, and its pages go back to the kernel when it
// is released (in a thread's heap they would stay). A small list lives in
// the heap: remapping takes the address space's lock, which threads
// faulting pages in meanwhile wait for.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <type_traits>
#include <utility>

namespace xov::tree {

namespace remap {
// Lists of up to this many bytes are in the heap.
inline constexpr size_t kHeapMost = 256 * 1024;
// What a list of `bytes` takes: itself in the heap, whole pages mapped.
size_t Room(size_t bytes);
// Room for `bytes` (a Room()) at `p`, which had `had` (0: nothing yet),
// its contents kept; throws std::bad_alloc.
void* Resize(void* p, size_t had, size_t bytes);
void Free(void* p, size_t had);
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
      reserve(capacity_ == 0 ? 16 : capacity_ * 2);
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
    const size_t bytes = remap::Room(n * sizeof(T));
    data_ = static_cast<T*>(remap::Resize(data_, Had(), bytes));
    capacity_ = bytes / sizeof(T);
  }
  // Makes the list `n` elements of zero bytes, written at once: a fresh
  // page first read and then written takes a second fault, in which the
  // kernel flushes the translations of every core the threads run on.
  void AssignZeros(size_t n) {
    Release();
    reserve(n);
    std::memset(static_cast<void*>(data_), 0, n * sizeof(T));
    size_ = n;
  }
  // Empties the list and gives its pages back.
  void Release() {
    if (data_ != nullptr) remap::Free(data_, Had());
    data_ = nullptr;
    size_ = capacity_ = 0;
  }

 private:
  size_t Had() const { return remap::Room(capacity_ * sizeof(T)); }
  T* data_ = nullptr;
  size_t size_ = 0;
  size_t capacity_ = 0;
};

}  // namespace xov::tree
