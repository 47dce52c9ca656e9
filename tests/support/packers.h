// Test fixtures in each compressed form the reader takes, made in memory by
// the packing libraries themselves.
#pragma once

#include <string>
#include <string_view>

namespace xov::test_support {

enum class Pack { Gzip, Bzip2, Xz, Zstd };

// `text` as one gzip member, bzip2 stream, xz stream or zstd frame (with
// its checksum, as the command-line tools write it).
std::string Packed(Pack pack, std::string_view text);

}  // namespace xov::test_support
