// Fuzz target: any bytes as the text of a compressed index or listing. The
// first byte picks the packing, a file or a pipe, and how the packed bytes
// are spoiled (not at all, cut, one byte changed, or the text itself behind
// the packing's signature); the second where. Whole packed data must load
// as the plain text does: the same tree, the same format error with its
// position in the unpacked text. Spoiled data loads a consistent tree or
// ends in one error; nothing crashes, hangs or leaks.
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "index/input.h"
#include "index/parser.h"
#include "index/unpack.h"
#include "support/packers.h"
#include "tree/item.h"

namespace {

using xov::test_support::Pack;

void Check(bool ok) {
  if (!ok) std::abort();
}

struct Outcome {
  std::vector<std::string> rows;
  std::optional<xov::index::FormatError> error;
  bool unpack_error = false;
};

void Walk(const xov::tree::DirO& d, std::vector<std::string>& rows) {
  uint32_t files = 0, dirs = 0;
  for (auto f = d.FileF(); f; f = f->NextFile(), ++files) {
    Check(f->Mum() == &d && f->Size() >= 0);
    rows.push_back(d.FName() + "|" + std::string(f->Name()) + "|" + std::string(f->Desc()) + "|" +
                   std::to_string(f->Size()));
  }
  for (auto s = d.DirF(); s; s = s->NextDir(), ++dirs) {
    Check(s->Mum() == &d);
    rows.push_back(d.FName() + "|" + std::string(s->Name()) + "/|" + std::string(s->Desc()));
    Walk(*s, rows);
  }
  Check(files == d.FileNr() && dirs == d.DirNr());
}

// Loads `bytes` from a memory file or from a pipe a thread fills.
Outcome Load(const std::string& bytes, bool pipe_it) {
  Outcome out;
  int fds[2] = {-1, -1};
  std::thread writer;
  if (pipe_it) {
    if (pipe2(fds, O_CLOEXEC) != 0) return out;
    writer = std::thread([&] {
      size_t done = 0;
      while (done < bytes.size()) {
        ssize_t n = write(fds[1], bytes.data() + done, bytes.size() - done);
        if (n <= 0) break;
        done += static_cast<size_t>(n);
      }
      close(fds[1]);
    });
  } else {
    fds[0] = memfd_create("xov-fuzz-unpack", MFD_CLOEXEC);
    if (fds[0] < 0) return out;
    Check(write(fds[0], bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()));
  }
  static xov::tree::RootO root;
  xov::index::InputO in;
  try {
    if (in.Open("/proc/self/fd/" + std::to_string(fds[0]))) xov::index::InitRoot(root, in);
  } catch (const xov::index::FormatError& e) {
    out.error = e;
  } catch (const xov::index::UnpackError& e) {
    Check(std::string(e.what()).find("compressed data") != std::string::npos);
    out.unpack_error = true;
  }
  in.Close();
  close(fds[0]);
  if (writer.joinable()) writer.join();
  Walk(root, out.rows);
  root.Done();
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2 || size > 200000) return 0;
  const Pack packs[] = {Pack::Gzip, Pack::Bzip2, Pack::Xz, Pack::Zstd};
  const Pack pack = packs[data[0] & 3];
  const bool pipe_it = (data[0] & 4) != 0;
  const unsigned spoil = (data[0] >> 3) & 3;
  const size_t where = data[1];
  const std::string text(reinterpret_cast<const char*>(data) + 2, size - 2);
  // A pipe's writer must not kill the run when a load stops early.
  signal(SIGPIPE, SIG_IGN);

  std::string packed = xov::test_support::Packed(pack, text);
  switch (spoil) {
    case 0: {
      const Outcome plain = Load(text, false);
      if (plain.unpack_error) return 0;  // the text is itself compressed data
      const Outcome got = Load(packed, pipe_it);
      Check(!got.unpack_error);
      Check(got.rows == plain.rows);
      Check(got.error.has_value() == plain.error.has_value());
      if (got.error)
        Check(got.error->position == plain.error->position &&
              got.error->line == plain.error->line && got.error->unpacked &&
              !plain.error->unpacked);
      return 0;
    }
    case 1:
      packed.resize(packed.size() * where / 256);
      break;
    case 2:
      packed[packed.size() * where / 256] ^= static_cast<char>(1 + (where & 0x7f));
      break;
    case 3:
      // Undecodable bytes behind a signature: the decoder's own checks.
      packed = packed.substr(0, std::min<size_t>(packed.size(), 4 + where % 16)) + text;
      break;
  }
  Load(packed, pipe_it);
  return 0;
}
