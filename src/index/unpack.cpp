// The unpacking thread: compressed pieces read from the file, unpacked by
// the fastest streaming library for each packing straight into the text the
// reader reads, a little ahead of it, so that unpacking and parsing run side
// by side.
#include "index/unpack.h"

#include <bzlib.h>
#include <isa-l/igzip_lib.h>
#include <lzma.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <zstd.h>
#include <zstd_errors.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <memory>
#include <new>
#include <system_error>
#include <vector>

#include "index/blocked_signals.h"

namespace xov::index {

namespace {

// The fast decoders' pace: a ring of 1 MiB holds what the reader has not
// read yet, a line it reads in place, and the text unpacked ahead of it,
// which rides out the parse's pauses (a fresh huge page of the tree, a turn
// off the CPU). The reader reads no nearer the writing than the lag, past
// what the decoder reads back: lines another core reads while the decoder
// still writes or reads them cost the decoder time (zstd reading its window
// back from text the reader read took half as long again). A thread waiting
// for the other is woken once a wake's worth more can be done: each wake
// costs about as much as unpacking a few KB.
constexpr Unpacker::Pace kFast{size_t{1} << 20, size_t{128} << 10, size_t{256} << 10,
                               size_t{64} << 10, size_t{128} << 10};
// xz and bzip2 unpack at a tenth of the parse's speed and less: the reader
// waits for each piece whatever the ring holds, so a small one will do,
// and so will small pieces of compressed data.
constexpr Unpacker::Pace kSlow{size_t{256} << 10, size_t{32} << 10, size_t{64} << 10,
                               size_t{16} << 10, size_t{64} << 10};
// The most a decoder reads back (deflate's window).
constexpr size_t kHistory = size_t{32} << 10;
// While the writer waits for room, the reader, holding at most a quarter
// of the ring, must find the text it waits for.
constexpr bool Fits(const Unpacker::Pace& p, size_t history) {
  return p.ring / 4 + 2 * p.wake + p.step + history + p.lag <= p.ring;
}
static_assert(Fits(kFast, kHistory) && Fits(kSlow, 0));

Unpacker::Pace PaceOf(Packing packing) {
  return packing == Packing::Xz || packing == Packing::Bzip2 ? kSlow : kFast;
}

const char kEndsEarly[] = "the compressed data ends early";
const char kDamaged[] = "the compressed data is damaged";

// The bytes still to unpack and the room still to fill.
struct Span {
  const uint8_t* in;
  size_t in_n;
  uint8_t* out;
  size_t out_n;
};

// One packing's decoder. Step unpacks what it can of `s`; `end` says that
// no input follows. It returns true once the data has ended where a
// stream may end, and throws UnpackError when it is damaged.
class Decoder {
 public:
  virtual ~Decoder() = default;
  virtual bool Step(Span& s, bool end) = 0;
  // Bytes of the text written before the output that the decoder may
  // still read back.
  virtual size_t History() const { return 0; }
};

class GzipDecoder final : public Decoder {
 public:
  GzipDecoder() : st_(std::make_unique<inflate_state>()) { Reset(); }
  // Matches are copied from the output, up to deflate's window back.
  size_t History() const override { return kHistory; }
  bool Step(Span& s, bool end) override {
    for (;;) {
      if (st_->block_state == ISAL_BLOCK_FINISH) {
        // After a member: another member, or zeros up to the end, as tape
        // and some tools leave.
        while (s.in_n > 0 && s.in[0] == 0) {
          padded_ = true;
          ++s.in;
          --s.in_n;
        }
        if (s.in_n == 0) return end;
        if (padded_ || s.in[0] != 0x1f) throw UnpackError(kDamaged);
        Reset();
      }
      st_->next_in = const_cast<uint8_t*>(s.in);
      st_->avail_in = static_cast<uint32_t>(std::min<size_t>(s.in_n, UINT32_MAX));
      st_->next_out = s.out;
      st_->avail_out = static_cast<uint32_t>(std::min<size_t>(s.out_n, UINT32_MAX));
      const size_t in_before = st_->avail_in, out_before = st_->avail_out;
      const int r = isal_inflate(st_.get());
      if (r < 0) throw UnpackError(kDamaged);
      s.in += in_before - st_->avail_in;
      s.in_n -= in_before - st_->avail_in;
      s.out += out_before - st_->avail_out;
      s.out_n -= out_before - st_->avail_out;
      if (st_->block_state != ISAL_BLOCK_FINISH || s.out_n == 0) return false;
    }
  }

 private:
  void Reset() {
    isal_inflate_init(st_.get());
    st_->crc_flag = ISAL_GZIP;
  }
  std::unique_ptr<inflate_state> st_;  // 40 KiB: not on the stack
  bool padded_ = false;
};

class ZstdDecoder final : public Decoder {
 public:
  ZstdDecoder() : ctx_(ZSTD_createDCtx()) {
    if (ctx_ == nullptr) throw std::bad_alloc();
  }
  ~ZstdDecoder() override { ZSTD_freeDCtx(ctx_); }
  bool Step(Span& s, bool end) override {
    // Between frames: nothing to flush, and a call would begin a frame.
    if (framed_ && s.in_n == 0) return end;
    ZSTD_inBuffer in{s.in, s.in_n, 0};
    ZSTD_outBuffer out{s.out, s.out_n, 0};
    const size_t r = ZSTD_decompressStream(ctx_, &out, &in);
    if (ZSTD_isError(r)) {
      if (ZSTD_getErrorCode(r) == ZSTD_error_memory_allocation) throw std::bad_alloc();
      throw UnpackError(kDamaged);
    }
    s.in += in.pos;
    s.in_n -= in.pos;
    s.out += out.pos;
    s.out_n -= out.pos;
    // 0: a frame has ended and all of it is out.
    framed_ = r == 0;
    return end && s.in_n == 0 && framed_;
  }

 private:
  ZSTD_DCtx* ctx_;
  bool framed_ = false;
};

class XzDecoder final : public Decoder {
 public:
  XzDecoder() {
    if (lzma_stream_decoder(&st_, UINT64_MAX, LZMA_CONCATENATED) != LZMA_OK) throw std::bad_alloc();
  }
  ~XzDecoder() override { lzma_end(&st_); }
  bool Step(Span& s, bool end) override {
    st_.next_in = s.in;
    st_.avail_in = s.in_n;
    st_.next_out = s.out;
    st_.avail_out = s.out_n;
    const lzma_ret r = lzma_code(&st_, end ? LZMA_FINISH : LZMA_RUN);
    s.in_n = st_.avail_in;
    s.in = st_.next_in;
    s.out = st_.next_out;
    s.out_n = st_.avail_out;
    switch (r) {
      case LZMA_OK:
        return false;
      case LZMA_STREAM_END:
        return true;
      case LZMA_BUF_ERROR:
        throw UnpackError(kEndsEarly);
      case LZMA_MEM_ERROR:
        throw std::bad_alloc();
      default:
        throw UnpackError(kDamaged);
    }
  }

 private:
  lzma_stream st_ = LZMA_STREAM_INIT;
};

class Bzip2Decoder final : public Decoder {
 public:
  Bzip2Decoder() { Init(); }
  ~Bzip2Decoder() override { BZ2_bzDecompressEnd(&st_); }
  bool Step(Span& s, bool end) override {
    if (ended_) {
      // Streams may follow one another, as parallel packers write them.
      if (s.in_n == 0) return end;
      BZ2_bzDecompressEnd(&st_);
      Init();
    }
    st_.next_in = const_cast<char*>(reinterpret_cast<const char*>(s.in));
    st_.avail_in = static_cast<unsigned>(std::min<size_t>(s.in_n, UINT32_MAX));
    st_.next_out = reinterpret_cast<char*>(s.out);
    st_.avail_out = static_cast<unsigned>(std::min<size_t>(s.out_n, UINT32_MAX));
    const size_t in_before = st_.avail_in, out_before = st_.avail_out;
    const int r = BZ2_bzDecompress(&st_);
    s.in += in_before - st_.avail_in;
    s.in_n -= in_before - st_.avail_in;
    s.out += out_before - st_.avail_out;
    s.out_n -= out_before - st_.avail_out;
    if (r == BZ_MEM_ERROR) throw std::bad_alloc();
    if (r != BZ_OK && r != BZ_STREAM_END) throw UnpackError(kDamaged);
    ended_ = r == BZ_STREAM_END;
    return ended_ && end && s.in_n == 0;
  }

 private:
  void Init() {
    st_ = bz_stream{};
    if (BZ2_bzDecompressInit(&st_, 0, 0) != BZ_OK) throw std::bad_alloc();
    ended_ = false;
  }
  bz_stream st_{};
  bool ended_ = false;
};

std::unique_ptr<Decoder> DecoderFor(Packing packing) {
  switch (packing) {
    case Packing::Gzip:
      return std::make_unique<GzipDecoder>();
    case Packing::Zstd:
      return std::make_unique<ZstdDecoder>();
    case Packing::Xz:
      return std::make_unique<XzDecoder>();
    case Packing::Bzip2:
      return std::make_unique<Bzip2Decoder>();
    case Packing::None:
      break;
  }
  return nullptr;
}

bool StartsWith(std::string_view s, std::string_view magic) {
  return s.substr(0, magic.size()) == magic;
}
}  // namespace

Packing PackingOf(std::string_view first) {
  using namespace std::string_view_literals;
  // gzip with deflate, the only method it has.
  if (StartsWith(first, "\x1f\x8b\x08"sv)) return Packing::Gzip;
  if (StartsWith(first,
                 "\xfd"
                 "7zXZ\0"sv))
    return Packing::Xz;
  if (StartsWith(first, "\x28\xb5\x2f\xfd"sv)) return Packing::Zstd;
  // "BZh", the block size digit, then a block's or the stream end's magic:
  // ten bytes, so that no index line is taken for one.
  if (first.size() >= 10 && StartsWith(first, "BZh"sv) && first[3] >= '1' && first[3] <= '9') {
    std::string_view block = first.substr(4, 6);
    if (block == "\x31\x41\x59\x26\x53\x59"sv || block == "\x17\x72\x45\x38\x50\x90"sv)
      return Packing::Bzip2;
  }
  return Packing::None;
}

uint64_t UnpackLimit() {
  // MemAvailable: what can be had without swapping out. The tree takes
  // about as much again as the text, so half of it is the most text.
  std::ifstream meminfo("/proc/meminfo");
  std::string key;
  uint64_t kb = 0;
  while (meminfo >> key >> kb) {
    if (key == "MemAvailable:") return kb * 1024 / 2;
    meminfo.ignore(64, '\n');
  }
  const long pages = sysconf(_SC_AVPHYS_PAGES), page = sysconf(_SC_PAGESIZE);
  return pages > 0 && page > 0 ? static_cast<uint64_t>(pages) * static_cast<uint64_t>(page) / 2
                               : UINT64_MAX;
}

Unpacker::Unpacker(Packing packing, int fd, std::string head, uint64_t limit)
    : pace_(PaceOf(packing)),
      text_(pace_.ring),
      fd_(fd),
      wake_(eventfd(0, EFD_CLOEXEC)),
      limit_(limit) {
  packed_read_ = head.size();
  SignalsBlocked blocked;
  try {
    thread_ = std::thread(
        [this, packing, head = std::move(head)]() mutable { Run(packing, std::move(head)); });
  } catch (const std::system_error&) {
    // No thread to be had: the machine is out of what threads take.
    if (wake_ >= 0) ::close(wake_);
    throw std::bad_alloc();
  }
}

Unpacker::~Unpacker() {
  {
    std::lock_guard<std::mutex> lock(mu_);
    stop_ = true;
  }
  read_more_.notify_all();
  if (wake_ >= 0) {
    const uint64_t one = 1;
    [[maybe_unused]] ssize_t w = ::write(wake_, &one, sizeof one);
  }
  thread_.join();
  if (wake_ >= 0) ::close(wake_);
}

uint64_t Unpacker::PackedRead() const {
  std::lock_guard<std::mutex> lock(mu_);
  return packed_read_;
}

size_t Unpacker::ReadPacked(char* to, size_t n) {
  for (;;) {
    if (wake_ >= 0) {
      pollfd fds[2] = {{fd_, POLLIN, 0}, {wake_, POLLIN, 0}};
      if (::poll(fds, 2, -1) < 0) {
        if (errno == EINTR) continue;
        return 0;
      }
      if (fds[1].revents != 0) return 0;
    }
    const ssize_t r = ::read(fd_, to, n);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return 0;
    std::lock_guard<std::mutex> lock(mu_);
    packed_read_ += static_cast<uint64_t>(r);
    return static_cast<size_t>(r);
  }
}

size_t Unpacker::Readable() const {
  return ended_ ? unpacked_ : unpacked_ - std::min(unpacked_, lag_);
}

std::optional<size_t> Unpacker::Publish(size_t written, size_t lag) {
  std::unique_lock<std::mutex> lock(mu_);
  unpacked_ = written;
  lag_ = lag;
  if (reader_waits_ && Readable() >= reader_wants_) unpacked_more_.notify_one();
  // The next step needs room the reader has read through.
  if (keep_ + text_.Size() - written < pace_.step) {
    writer_wants_ = written + pace_.step + pace_.wake - text_.Size();
    while (!stop_ && keep_ < writer_wants_) {
      writer_waits_ = true;
      read_more_.wait(lock);
      writer_waits_ = false;
    }
  }
  if (stop_) return std::nullopt;
  return keep_;
}

void Unpacker::Run(Packing packing, std::string head) {
  try {
    std::unique_ptr<Decoder> decoder = DecoderFor(packing);
    std::vector<char> packed(std::max(pace_.packed, head.size()));
    std::memcpy(packed.data(), head.data(), head.size());
    Span s{reinterpret_cast<const uint8_t*>(packed.data()), head.size(), nullptr, 0};
    bool end = false;
    const size_t ring = text_.Size();
    size_t written = 0, keep = 0;
    for (;;) {
      if (s.in_n == 0 && !end) {
        s.in_n = ReadPacked(packed.data(), packed.size());
        s.in = reinterpret_cast<const uint8_t*>(packed.data());
        end = s.in_n == 0;
        std::lock_guard<std::mutex> lock(mu_);
        if (stop_) return;
      }
      // Up to the bytes the reader still reads, and never across the
      // ring's end.
      s.out = reinterpret_cast<uint8_t*>(text_.At(written));
      s.out_n = std::min({pace_.step, keep + ring - written, ring - written % ring});
      uint8_t* const out = s.out;
      const size_t in_before = s.in_n;
      const bool done = decoder->Step(s, end);
      const size_t made = static_cast<size_t>(s.out - out);
      const bool moved = s.in_n != in_before || made > 0;
      if (made > 0) {
        written += made;
        if (written > limit_) throw std::bad_alloc();
        const std::optional<size_t> kept = Publish(written, decoder->History() + pace_.lag);
        if (!kept) return;
        keep = *kept;
      }
      if (done) break;
      if (moved) continue;
      // At the end of the input, a decoder that moves nothing more is
      // left inside a stream.
      if (end) throw UnpackError(kEndsEarly);
      // One that wants more than is left: the rest moves to the front and
      // more is read behind it.
      std::memmove(packed.data(), s.in, s.in_n);
      const size_t more = ReadPacked(packed.data() + s.in_n, packed.size() - s.in_n);
      s.in = reinterpret_cast<const uint8_t*>(packed.data());
      s.in_n += more;
      end = more == 0;
    }
  } catch (...) {
    std::lock_guard<std::mutex> lock(mu_);
    failure_ = std::current_exception();
  }
  std::lock_guard<std::mutex> lock(mu_);
  ended_ = true;
  unpacked_more_.notify_one();
  // Nothing is written any more: the ring's memory goes as the reader
  // reads on, so that little of it is left when the tree is largest.
  text_.Free(unpacked_, keep_ + text_.Size());
  freed_to_ = keep_;
}

size_t Unpacker::Next(size_t keep, size_t have, size_t most, bool& ended) {
  std::unique_lock<std::mutex> lock(mu_);
  if (keep > keep_) {
    keep_ = keep;
    if (writer_waits_ && keep_ >= writer_wants_) read_more_.notify_one();
    if (ended_) {
      text_.Free(freed_to_, keep_);
      freed_to_ = keep_;
    }
  }
  if (Readable() <= have && !ended_) {
    reader_wants_ = have + pace_.wake;
    reader_waits_ = true;
    while (Readable() < reader_wants_ && !ended_) unpacked_more_.wait(lock);
    reader_waits_ = false;
  }
  const size_t readable = Readable();
  if (readable <= have) {
    // Cut data must not end the text as if whole: a last line cut short
    // would be parsed as one.
    if (failure_) std::rethrow_exception(failure_);
    ended = true;
    return have;
  }
  const size_t to = std::min(have + std::min(most, readable - have), text_.End(keep));
  ended = ended_ && !failure_ && to == unpacked_;
  return to;
}

}  // namespace xov::index
