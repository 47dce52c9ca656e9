// The index line reader: reads one file forward in large pieces and hands
// out its lines, without their line ends, as views into its own buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "index/unpack.h"
#include "index/utf8_check.h"

namespace xov::index {

// Told, after each piece is read, the bytes read so far and the file size
// (0 for a pipe or any other file whose size is not known).
using FillHook = std::function<void(uint64_t bytes_read, uint64_t file_size)>;

class InputO {
 public:
  // Large pieces keep the read calls few, and pieces that fit the cache
  // keep the parse fast: 128 KiB loaded a million entries faster than
  // 1 MiB (and 8 KiB). The size can be set smaller, which the tests use to
  // put line ends at piece edges.
  static constexpr size_t BufSize = size_t{128} << 10;

  explicit InputO(size_t piece = BufSize) : max_piece_(piece == 0 ? 1 : piece) {}
  ~InputO() { Close(); }
  InputO(const InputO&) = delete;
  InputO& operator=(const InputO&) = delete;

  // Opens the file and reads its first piece. False when it cannot be
  // opened; the reader then acts as an empty file. Compressed data, told by
  // its first bytes, is unpacked as it is read: lines and positions are
  // those of the unpacked text, and the fill hook is told the compressed
  // bytes read and the compressed file's size. Throws UnpackError (or
  // std::bad_alloc) when the first piece cannot be unpacked.
  bool Open(const std::string& name);
  // Reads the bytes [begin, end) of the regular file open as `fd`, which
  // stays open and whose read offset is not moved; positions count from the
  // file's start. `begin` must start a line. Only when `last` is `end` the
  // file's end, where an end-of-file byte may be dropped. The buffer of an
  // earlier range is kept for this one.
  void OpenRange(int fd, uint64_t begin, uint64_t end, bool last);
  // Reads the `n` bytes of text at `text`, which stay where they are until
  // the reader is closed or opened again; positions count from `begin`,
  // which must start a line. No end-of-file byte is dropped.
  void OpenText(const char* text, size_t n, uint64_t begin);
  // Starts a compressed regular file again from its first byte, as Open
  // left it; false for any other file, which cannot be read again. Throws
  // as Open does.
  bool Rewind();
  // Copies up to `n` bytes of the text from Position() on into `to`, as
  // they are, line ends and all, and reads past them; fewer only at the
  // end. They are not fed to the check of the text read.
  size_t ReadRaw(char* to, size_t n);
  // Fewer bytes came than the size promised: the file shrank under the read.
  bool ShortRead() const { return short_; }
  // The open file (-1 when none) and whether it is a regular one whose
  // bytes are the text (not compressed).
  int Fd() const { return F; }
  bool Regular() const { return regular_; }
  // The packing of the open file's data.
  Packing Packed() const { return packing_; }
  // At least `want` bytes (fewer only at the end) from the next line on,
  // read but not handed out: a look at the first lines, which the next
  // NextLine calls still give.
  std::string_view Ahead(size_t want);
  // The next line: a line feed ends it, a carriage return is dropped
  // wherever it stands, and past the end every line is empty. Lines are
  // whole, however long. The view is valid until the next call.
  std::string_view NextLine();
  // The next line, copied into `s`.
  void GetLine(std::string& s) { s.assign(NextLine()); }
  // Reads on to the end, dropping what it reads: for compressed data, which
  // is known whole only at its end, the check that it is undamaged.
  void SkipToEnd();
  // Frees the buffer and closes the file.
  void Close();

  // Every line has been handed out.
  bool Ended() const { return AtEnd && pos_ >= end_; }

  // The lines delivered so far (since Open or OpenRange), checked as UTF-8.
  const Utf8Check& TextRead();

  // Position in the file of the next byte to be delivered.
  uint64_t Position() const { return base_ + pos_; }
  // Size of a regular file, taken once by Open; 0 for any other file.
  uint64_t FSize() const { return FSize_; }
  // Size of a compressed regular file; 0 for any other file.
  uint64_t PackedSize() const { return packed_size_; }
  // Installs (or, with an empty hook, removes) the fill hook.
  void OnFill(FillHook hook) { on_fill_ = std::move(hook); }
  // Installs the hook told before the buffer grows past kLongLine bytes to
  // hold one line (readers side by side may take turns at such lines). It
  // may hand over a buffer of more room, which the reader goes on in.
  static constexpr size_t kLongLine = size_t{1} << 20;
  using LongLineHook = std::function<void(std::vector<char>& room)>;
  void OnLongLine(LongLineHook hook) { on_long_line_ = std::move(hook); }
  // The bytes the reader's buffers take.
  size_t Holding() const { return buf_.capacity() + line_.capacity(); }
  // Closes the reader and hands its buffer over, for another reader's
  // long lines.
  std::vector<char> CloseGivingBuffer();

 private:
  // Nothing read yet, the next byte at text position `begin`.
  void StartAt(uint64_t begin);
  // Reads the next piece behind the bytes not yet delivered.
  void FillBuf();
  // The next piece of unpacked text, read where it lies in the
  // unpacker's ring.
  void FillFromUnpacker();
  void NextPieceSize();
  // The bytes delivered leave the buffer: the rest begin it (FillBuf moves
  // them there), their text fed to the check first.
  void DropDelivered();
  // Reads up to `n` bytes at the buffer's end; the count read.
  size_t ReadSome(size_t n);
  // Reads the first bytes and, for compressed data, starts its unpacking.
  void StartUnpacking();
  // At the end of the data: a DOS editor's end-of-file byte that follows
  // the last line end is not part of the file (nor of the bytes scanned).
  void DropEndOfFileByte();
  // A line that holds a lone carriage return: copied without it.
  std::string_view CopiedLine();

  // Pieces start small and double up to the largest, so that a small
  // index needs no big buffer.
  static constexpr size_t kFirstPiece = size_t{64} << 10;
  size_t max_piece_;
  size_t piece_ = 0;
  int F = -1;
  bool regular_ = false;
  bool ranged_ = false;   // reads a range of a file it does not own
  bool file_end_ = true;  // the data ends where the file does
  bool short_ = false;
  uint64_t FPos = 0;    // bytes read from the file so far
  uint64_t FSize_ = 0;  // the file's size (read through FSize())
  bool AtEnd = true;    // every byte of the file is in the buffer
  std::vector<char> buf_;
  const char* d_ = nullptr;  // the bytes read: buf_'s, or the unpacker's text
  uint64_t base_ = 0;        // position in the file of buf_[0]
  size_t pos_ = 0;           // next byte to deliver
  size_t end_ = 0;           // valid bytes in the buffer
  size_t scanned_ = 0;       // bytes from pos_ on known to hold no line end
  char before_ = '\n';       // the byte before buf_[0]; a line feed at the start
  std::string line_;         // a line that could not be handed out in place
  // The bytes delivered before buf_[checked_] have been fed to text_,
  // each piece's while it is still in the cache.
  Utf8Check text_;
  size_t checked_ = 0;
  FillHook on_fill_;
  Packing packing_ = Packing::None;
  std::string head_;  // first bytes read to tell the packing, not yet handed out
  std::unique_ptr<Unpacker> unpack_;
  uint64_t packed_size_ = 0;  // a compressed regular file's size, else 0
  LongLineHook on_long_line_;
};

}  // namespace xov::index
