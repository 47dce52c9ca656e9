// Fuzz target: any bytes as an index file, through the reader and the parser
// into a tree. The tree must be consistent whatever the input; a format
// error must be reported with a position inside the file.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "index/input.h"
#include "index/parser.h"
#include "tree/item.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

// Counters equal list lengths, every entry names its parent, and each path
// is its parent's path, a slash and its name.
void CheckTree(const xov::tree::DirO& root) {
  std::vector<const xov::tree::DirO*> todo{&root};
  while (!todo.empty()) {
    const xov::tree::DirO* d = todo.back();
    todo.pop_back();
    uint32_t files = 0, dirs = 0;
    for (auto f = d->FileF(); f; f = f->NextFile(), ++files) {
      Check(f->Mum() == d);
      Check(f->Desc().size() <= xov::tree::DescMax);
      Check(f->Size() >= 0);
    }
    for (auto s = d->DirF(); s; s = s->NextDir(), ++dirs) {
      Check(s->Mum() == d);
      Check(s->FName() == std::string(d->FName()) + "/" + std::string(s->Name()));
      todo.push_back(s);
    }
    Check(files == d->FileNr() && dirs == d->DirNr());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  int fd = memfd_create("xov-fuzz-index", MFD_CLOEXEC);
  if (fd < 0) return 0;
  size_t done = 0;
  while (done < size) {
    ssize_t n = write(fd, data + done, size - done);
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  xov::index::InputO in;
  if (done == size && in.Open("/proc/self/fd/" + std::to_string(fd))) {
    xov::tree::RootO root;
    uint64_t last = 0;
    try {
      xov::index::InitRoot(root, in, [&](uint64_t read, uint64_t file_size) {
        Check(read > last && read <= file_size && file_size == size);
        last = read;
      });
    } catch (const xov::index::FormatError& e) {
      Check(e.position <= size);
      Check(!xov::index::FormatErrorText(e).empty());
    }
    CheckTree(root);
  }
  close(fd);
  return 0;
}
