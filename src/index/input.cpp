// The line reader: one read per piece, one scan for the line ends, and each
// line handed out where it lies in the buffer, so that reading costs little
// more than the read calls themselves.
#include "index/input.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace xov::index {

namespace {
constexpr char kEndOfFile = 26;

// Index of the first carriage return or line feed in p[0, n), or n.
size_t FindLineEnd(const char* p, size_t n) {
  size_t i = 0;
#if defined(__SSE2__)
  // Both bytes in one pass, 16 at a time: lines are short, so the cost of
  // two memchr calls per line would show.
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i cr = _mm_set1_epi8('\r');
  for (; i + 16 <= n; i += 16) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    int hit = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, lf), _mm_cmpeq_epi8(v, cr)));
    if (hit != 0) return i + static_cast<size_t>(__builtin_ctz(static_cast<unsigned>(hit)));
  }
#endif
  for (; i < n; ++i)
    if (p[i] == '\n' || p[i] == '\r') return i;
  return n;
}
}  // namespace

void InputO::StartAt(uint64_t begin) {
  piece_ = 0;
  base_ = begin;
  pos_ = end_ = scanned_ = checked_ = 0;
  text_ = {};
  before_ = '\n';
}

bool InputO::Open(const std::string& name) {
  Close();
  F = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  FPos = 0;
  FSize_ = 0;
  regular_ = false;
  struct stat st;
  if (F >= 0 && ::fstat(F, &st) == 0) {
    regular_ = S_ISREG(st.st_mode);
    if (regular_) FSize_ = static_cast<uint64_t>(st.st_size);
    // A directory opens, but there is no index in it to read.
    if (S_ISDIR(st.st_mode)) {
      ::close(F);
      F = -1;
    }
  }
  StartUnpacking();
  AtEnd = F < 0;
  ranged_ = false;
  file_end_ = true;
  short_ = false;
  StartAt(0);
  FillBuf();
  return F >= 0;
}

void InputO::OpenRange(int fd, uint64_t begin, uint64_t end, bool last) {
  if (!ranged_) Close();  // an earlier range's buffer is kept
  F = fd;
  ranged_ = true;
  regular_ = true;
  file_end_ = last;
  short_ = false;
  FPos = begin;
  FSize_ = end;
  AtEnd = false;
  StartAt(begin);
  FillBuf();
}

void InputO::OpenText(const char* text, size_t n, uint64_t begin) {
  if (!ranged_) Close();
  F = -1;
  ranged_ = true;
  regular_ = false;
  file_end_ = false;
  short_ = false;
  FPos = begin + n;
  FSize_ = 0;
  AtEnd = true;
  StartAt(begin);
  d_ = text;
  end_ = n;
}

bool InputO::Rewind() {
  if (!unpack_ || packed_size_ == 0) return false;
  // The unpacking thread reads the file at its offset: stopped first.
  unpack_.reset();
  if (::lseek(F, 0, SEEK_SET) != 0) return false;
  FSize_ = packed_size_;
  regular_ = true;
  StartUnpacking();
  AtEnd = false;
  FPos = 0;
  StartAt(0);
  FillBuf();
  return true;
}

size_t InputO::ReadRaw(char* to, size_t n) {
  size_t got = 0;
  for (;;) {
    const size_t k = std::min(n - got, end_ - pos_);
    std::memcpy(to + got, d_ + pos_, k);
    got += k;
    pos_ += k;
    checked_ = pos_;
    scanned_ = 0;
    if (got == n || AtEnd) return got;
    FillBuf();
  }
}

void InputO::StartUnpacking() {
  packing_ = Packing::None;
  packed_size_ = 0;
  head_.clear();
  if (F < 0) return;
  char first[kMagicBytes];
  size_t got = 0;
  // A regular file is looked at in place; a pipe's first bytes are kept
  // and handed out before the rest.
  while (got < sizeof first) {
    ssize_t r = regular_ ? ::pread(F, first + got, sizeof first - got, static_cast<off_t>(got))
                         : ::read(F, first + got, sizeof first - got);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    got += static_cast<size_t>(r);
  }
  packing_ = PackingOf(std::string_view(first, got));
  if (!regular_) head_.assign(first, got);
  if (packing_ == Packing::None) return;
  // The text comes from the unpacker, as from a pipe; the progress is the
  // compressed file's.
  packed_size_ = FSize_;
  regular_ = false;
  FSize_ = 0;
  unpack_ = std::make_unique<Unpacker>(packing_, F, std::move(head_));
  head_.clear();
}

size_t InputO::ReadSome(size_t n) {
  size_t got = std::min(n, head_.size());
  if (got > 0) {
    std::memcpy(buf_.data() + end_, head_.data(), got);
    head_.erase(0, got);
  }
  while (got < n) {
    char* to = buf_.data() + end_ + got;
    ssize_t r =
        ranged_ ? ::pread(F, to, n - got, static_cast<off_t>(FPos + got)) : ::read(F, to, n - got);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    got += static_cast<size_t>(r);
  }
  return got;
}

void InputO::NextPieceSize() {
  piece_ = piece_ == 0 ? std::min(kFirstPiece, max_piece_) : std::min(piece_ * 2, max_piece_);
}

void InputO::DropDelivered() {
  TextRead();
  checked_ = 0;
  before_ = d_[pos_ - 1];
  base_ += pos_;
  end_ -= pos_;
  pos_ = 0;
}

void InputO::FillFromUnpacker() {
  // No byte moves: the text is read where it lies in the ring.
  if (pos_ > 0) DropDelivered();
  NextPieceSize();
  bool ended = false;
  const size_t to = unpack_->Next(base_, base_ + end_, piece_, ended);
  d_ = unpack_->At(base_);
  const size_t got = to - (base_ + end_);
  FPos += got;
  end_ += got;
  if (ended) {
    AtEnd = true;
    DropEndOfFileByte();
  }
  // The last call comes once every compressed byte is read.
  if (on_fill_ && (got > 0 || ended)) on_fill_(unpack_->PackedRead(), packed_size_);
}

void InputO::FillBuf() {
  if (unpack_) return FillFromUnpacker();
  // The bytes not yet delivered move to the front; a line longer than the
  // buffer makes it grow.
  if (pos_ > 0) {
    const size_t from = pos_;
    DropDelivered();
    std::memmove(buf_.data(), buf_.data() + from, end_);
  }
  NextPieceSize();
  size_t want = F >= 0 ? piece_ : 0;
  if (regular_) {
    // The size is taken once: the rest is read in one piece as soon as it
    // fits, so no fill after the first reads nothing.
    uint64_t rest = FSize_ - FPos;
    if (rest <= want) {
      want = static_cast<size_t>(rest);
      AtEnd = true;
    }
  }
  if (buf_.size() < end_ + want) {
    if (end_ + want > kLongLine && buf_.size() <= kLongLine && on_long_line_) {
      std::vector<char> room;
      on_long_line_(room);
      if (room.capacity() > buf_.capacity()) {
        room.resize(end_);
        std::memcpy(room.data(), buf_.data(), end_);
        buf_.swap(room);
      }
    }
    buf_.resize(end_ + want);
  }
  d_ = buf_.data();
  size_t got = F >= 0 ? ReadSome(want) : 0;
  // A file that shrank while read ends where its data ends, rather than
  // handing out stale bytes; a pipe ends where its writer stops.
  if (got < want) {
    AtEnd = true;
    short_ = regular_;
  }
  end_ += got;
  FPos += got;
  if (AtEnd) DropEndOfFileByte();
  if (on_fill_ && (got > 0 || regular_)) on_fill_(FPos, FSize_);
}

const Utf8Check& InputO::TextRead() {
  text_.Feed(d_ + checked_, pos_ - checked_);
  checked_ = pos_;
  return text_;
}

void InputO::DropEndOfFileByte() {
  if (!file_end_ || end_ == 0 || d_[end_ - 1] != kEndOfFile) return;
  char prior = end_ >= 2 ? d_[end_ - 2] : before_;
  if (prior != '\n') return;
  --end_;
  // The dropped byte may have been scanned already.
  scanned_ = std::min(scanned_, end_ - pos_);
}

std::string_view InputO::NextLine() {
  for (;;) {
    const char* p = d_ + pos_;
    size_t n = end_ - pos_;
    size_t k = scanned_ + FindLineEnd(p + scanned_, n - scanned_);
    if (k < n) {
      if (p[k] == '\n') {
        pos_ += k + 1;
        scanned_ = 0;
        return {p, k};
      }
      if (k + 1 < n) {
        scanned_ = 0;
        if (p[k + 1] == '\n') {
          pos_ += k + 2;
          return {p, k};
        }
        return CopiedLine();
      }
      // A carriage return at the end of the buffer: what follows decides.
      if (AtEnd) {
        scanned_ = 0;
        return CopiedLine();
      }
    } else if (AtEnd) {
      // The last line, without a line feed; past it, empty lines.
      pos_ = end_;
      scanned_ = 0;
      return {p, n};
    }
    // Unpacked text goes round a ring: a line too long to hold there, or
    // one that runs on past the ring's end, is copied out as it is read.
    if (unpack_ && (n >= unpack_->LongestHeld() || base_ + end_ == unpack_->RingEnd(Position()))) {
      scanned_ = 0;
      return CopiedLine();
    }
    // A long line is not scanned again from its start after each piece.
    scanned_ = k;
    FillBuf();
  }
}

std::string_view InputO::CopiedLine() {
  line_.clear();
  for (;;) {
    const char* p = d_ + pos_;
    size_t n = end_ - pos_;
    size_t k = FindLineEnd(p, n);
    line_.append(p, k);
    pos_ += k;
    if (k < n) {
      ++pos_;
      if (p[k] == '\n') return line_;
    } else if (AtEnd) {
      return line_;
    } else {
      FillBuf();
    }
  }
}

std::string_view InputO::Ahead(size_t want) {
  while (!AtEnd && end_ - pos_ < want) FillBuf();
  return {d_ + pos_, end_ - pos_};
}

void InputO::SkipToEnd() {
  while (!AtEnd) {
    pos_ = end_;
    scanned_ = 0;
    FillBuf();
  }
  pos_ = end_;
}

std::vector<char> InputO::CloseGivingBuffer() {
  std::vector<char> buf;
  buf.swap(buf_);
  Close();
  return buf;
}

void InputO::Close() {
  unpack_.reset();
  packing_ = Packing::None;
  std::string().swap(head_);
  std::vector<char>().swap(buf_);
  d_ = nullptr;
  std::string().swap(line_);
  if (F >= 0 && !ranged_) ::close(F);
  F = -1;
  ranged_ = false;
  pos_ = end_ = scanned_ = checked_ = 0;
  AtEnd = true;
}

}  // namespace xov::index
