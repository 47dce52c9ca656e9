// The index line reader: reads one file forward in pieces of 8192 bytes and
// hands out its lines without their line ends.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace xov::index {

// Told, after each piece is read, the bytes read so far and the file size.
using FillHook = std::function<void(uint64_t bytes_read, uint64_t file_size)>;

class InputO {
 public:
  static constexpr uint32_t BufSize = 8192;

  InputO() = default;
  ~InputO() { Close(); }
  InputO(const InputO&) = delete;
  InputO& operator=(const InputO&) = delete;

  // Opens the file and reads its first piece. False when it cannot be
  // opened; the reader then acts as an empty file.
  bool Open(const std::string& name);
  // The next line: a line feed ends it, a carriage return is dropped
  // wherever it stands, and past the end every line is empty. Lines are
  // whole, however long. Reuses the capacity of `s`.
  void GetLine(std::string& s);
  // Frees the buffer and closes the file.
  void Close();

  // Position in the file of the next byte to be delivered.
  uint64_t Position() const { return FPos - BSize + BPos; }
  // Size of the file, taken once by Open.
  uint64_t FSize() const { return FSize_; }
  // Installs (or, with an empty hook, removes) the fill hook.
  void OnFill(FillHook hook) { on_fill_ = std::move(hook); }

 private:
  // Loads the next piece into the buffer.
  void FillBuf();

  int F = -1;
  std::string FName;
  uint64_t FPos = 0;    // bytes read into the buffer so far
  uint64_t FSize_ = 0;  // the file's size (read through FSize())
  bool AtEnd = true;    // the buffer holds the last piece
  std::unique_ptr<char[]> Buf;
  uint32_t BPos = 0;   // next byte to deliver
  uint32_t BSize = 0;  // valid bytes in the buffer
  FillHook on_fill_;
};

}  // namespace xov::index
