// Compressed input: gzip, bzip2, xz and zstd told apart by their first
// bytes and unpacked on a thread of its own while the parse reads the text.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace xov::index {

enum class Packing { None, Gzip, Bzip2, Xz, Zstd };

// How many first bytes PackingOf looks at.
inline constexpr size_t kMagicBytes = 10;

// The packing whose signature `first` (the data's first bytes, fewer only
// when the data is that short) begins with; None for any other data.
Packing PackingOf(std::string_view first);

// Compressed data that cannot be unpacked; what() says why, in words a
// message can put after the file's name.
struct UnpackError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The most unpacked text a load may take: what the machine's free memory
// holds beside the tree made of it.
uint64_t UnpackLimit();

// Unpacks the data read from `fd`, `head` being the bytes already read from
// it, on a thread of its own, a few pieces ahead of the reader.
class Unpacker {
 public:
  Unpacker(Packing packing, int fd, std::string head, uint64_t limit = UnpackLimit());
  ~Unpacker();
  Unpacker(const Unpacker&) = delete;
  Unpacker& operator=(const Unpacker&) = delete;

  // Up to `n` unpacked bytes into `to`, waiting for them; 0 at the end.
  // Throws UnpackError for damaged or cut data, std::bad_alloc when the
  // text grows past the limit.
  size_t Read(char* to, size_t n);
  // Compressed bytes read from the file so far, `head` included.
  uint64_t PackedRead() const;

 private:
  void Run(Packing packing, std::string head);
  // Hands a full piece to the reader, waiting while enough wait; false
  // when the reader has gone.
  struct Piece {
    std::unique_ptr<char[]> data;
    size_t size;
  };
  bool Hand(Piece&& piece);
  // A piece's room: one handed out before and read through, or a new one
  // (its bytes not cleared: they are written before they are read).
  std::unique_ptr<char[]> Room();
  // Reads compressed bytes; 0 at the end, or when told to stop.
  size_t ReadPacked(char* to, size_t n);

  int fd_;
  int wake_;  // an eventfd that stops a wait for the file
  uint64_t limit_;
  mutable std::mutex mu_;
  std::condition_variable changed_;
  std::deque<Piece> ready_;                     // under mu_
  std::vector<std::unique_ptr<char[]>> spare_;  // under mu_
  size_t front_at_ = 0;                         // bytes of ready_.front() handed out
  bool ended_ = false;                          // under mu_: no piece follows
  bool stop_ = false;                           // under mu_
  std::exception_ptr failure_;                  // under mu_
  uint64_t packed_read_ = 0;                    // under mu_
  std::thread thread_;
};

}  // namespace xov::index
