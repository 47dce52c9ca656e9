// Compressed input: gzip, bzip2, xz and zstd told apart by their first
// bytes and unpacked on a thread of its own while the parse reads the text.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>

#include "index/text_ring.h"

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
// it, on a thread of its own, a little ahead of the reader, into a ring the
// reader reads the text in where it lies.
class Unpacker {
 public:
  Unpacker(Packing packing, int fd, std::string head, uint64_t limit = UnpackLimit());
  ~Unpacker();
  Unpacker(const Unpacker&) = delete;
  Unpacker& operator=(const Unpacker&) = delete;

  // How the two threads share the ring: the sizes one packing's pace
  // suits (a slow decoder needs little text ahead of the reader).
  struct Pace {
    size_t ring;    // the least ring
    size_t step;    // the most one decoding step writes
    size_t wake;    // a waiting thread is woken once this much more can be done
    size_t lag;     // the reader reads no nearer the writing than this
    size_t packed;  // compressed bytes read at a time
  };

  // Where text position `at` lies. From the last `keep` given to Next up
  // to what it returned, the bytes follow one another from there on.
  const char* At(size_t at) const { return text_.At(at); }
  // The text position at which the ring's end follows `at`: the text
  // read in place from At(at) ends there.
  size_t RingEnd(size_t at) const { return text_.End(at); }
  // The longest run of text the reader should hold unread: a longer line
  // is to be copied out as it is read.
  size_t LongestHeld() const { return text_.Size() / 4; }
  // Gives up the text before `keep` and waits until more than `have`
  // bytes are unpacked or the text has ended; `have` must be short of
  // RingEnd(keep). Returns the end of the bytes unpacked (at most
  // `have + most`, and RingEnd(keep)); `ended` when no byte follows it.
  // Throws UnpackError for damaged or cut data, std::bad_alloc when the
  // text grows past the limit.
  size_t Next(size_t keep, size_t have, size_t most, bool& ended);
  // Compressed bytes read from the file so far, `head` included.
  uint64_t PackedRead() const;

 private:
  void Run(Packing packing, std::string head);
  // Publishes `written`, of which the last `lag` bytes the reader is not
  // to read yet, and waits until the ring has room for the next step; the
  // reader's keep, or nothing when it has gone.
  std::optional<size_t> Publish(size_t written, size_t lag);
  // The text the reader may read: all of it once ended, else what lies
  // `lag_` before the writing. Under mu_.
  size_t Readable() const;
  // Reads compressed bytes; 0 at the end, or when told to stop.
  size_t ReadPacked(char* to, size_t n);

  const Pace pace_;
  TextRing text_;
  int fd_;
  int wake_;  // an eventfd that stops a wait for the file
  uint64_t limit_;
  mutable std::mutex mu_;
  std::condition_variable unpacked_more_, read_more_;
  size_t unpacked_ = 0;        // under mu_: bytes of text written
  size_t keep_ = 0;            // under mu_: the reader reads from here on
  size_t lag_ = 0;             // under mu_
  size_t freed_to_ = 0;        // under mu_: once ended, the text before it is given back
  bool reader_waits_ = false;  // under mu_, with the text it waits for
  size_t reader_wants_ = 0;
  bool writer_waits_ = false;  // under mu_, with the keep it waits for
  size_t writer_wants_ = 0;
  bool ended_ = false;          // under mu_: no byte follows unpacked_
  bool stop_ = false;           // under mu_
  std::exception_ptr failure_;  // under mu_
  uint64_t packed_read_ = 0;    // under mu_
  std::thread thread_;
};

}  // namespace xov::index
