// The packers behind the compressed fixtures.
#include "support/packers.h"

#include <bzlib.h>
#include <isa-l/igzip_lib.h>
#include <lzma.h>
#include <zstd.h>

#include <memory>
#include <stdexcept>

namespace xov::test_support {

namespace {
// Room for anything these packers make of `n` bytes.
size_t Room(size_t n) {
  // The fixed part covers headers and trailers when the input is short or empty: 0 bytes get 1024,
  // 1000 bytes get 1000 + 500 + 1024 = 2524.
  return n + n / 2 + 1024;
}

std::string Gzip(std::string_view text) {
  auto z = std::make_unique<isal_zstream>();
  isal_deflate_init(z.get());
  std::string out(Room(text.size()), '\0');
  // Set after isal_deflate_init, which resets the stream's fields; without the flag the output
  // would be raw deflate with no gzip header or trailer.
  z->gzip_flag = IGZIP_GZIP;
  z->end_of_stream = 1;
  z->next_in = reinterpret_cast<uint8_t*>(const_cast<char*>(text.data()));
  z->avail_in = static_cast<uint32_t>(text.size());
  z->next_out = reinterpret_cast<uint8_t*>(out.data());
  // This field has 32 bits, so Room(n), being larger than n, is what limits the size of the text.
  z->avail_out = static_cast<uint32_t>(out.size());
  if (isal_deflate_stateless(z.get()) != COMP_OK) throw std::runtime_error("gzip");
  out.resize(z->total_out);
  return out;
}

std::string Bzip2(std::string_view text) {
  std::string out(Room(text.size()), '\0');
  // Carries the buffer's capacity into the call and the compressed size out of it.
  auto n = static_cast<unsigned>(out.size());
  if (BZ2_bzBuffToBuffCompress(out.data(), &n, const_cast<char*>(text.data()),
                               static_cast<unsigned>(text.size()), 1, 0, 0) != BZ_OK)
    throw std::runtime_error("bzip2");
  out.resize(n);
  return out;
}

std::string Xz(std::string_view text) {
  std::string out(Room(text.size()), '\0');
  // The encoder writes from this offset and moves it past the stream, so starting at 0 makes it
  // the packed size.
  size_t pos = 0;
  if (lzma_easy_buffer_encode(1, LZMA_CHECK_CRC64, nullptr,
                              reinterpret_cast<const uint8_t*>(text.data()), text.size(),
                              reinterpret_cast<uint8_t*>(out.data()), &pos, out.size()) != LZMA_OK)
    throw std::runtime_error("xz");
  out.resize(pos);
  return out;
}

std::string Zstd(std::string_view text) {
  // ZSTD_compressBound gives the worst case for one frame, so Room is not needed here.
  std::string out(ZSTD_compressBound(text.size()), '\0');
  ZSTD_CCtx* c = ZSTD_createCCtx();
  // The library leaves the checksum off by default. The setting stays in the context, and
  // ZSTD_compress2 reads it from there.
  ZSTD_CCtx_setParameter(c, ZSTD_c_checksumFlag, 1);
  size_t n = ZSTD_compress2(c, out.data(), out.size(), text.data(), text.size());
  // Freed before the error check, so the throw cannot leak the context.
  ZSTD_freeCCtx(c);
  if (ZSTD_isError(n)) throw std::runtime_error("zstd");
  out.resize(n);
  return out;
}
}  // namespace

std::string Packed(Pack pack, std::string_view text) {
  switch (pack) {
    case Pack::Gzip:
      return Gzip(text);
    case Pack::Bzip2:
      return Bzip2(text);
    case Pack::Xz:
      return Xz(text);
    case Pack::Zstd:
      return Zstd(text);
  }
  // Reached only by a value outside the four enumerators, which yields an empty string.
  return {};
}

}  // namespace xov::test_support
