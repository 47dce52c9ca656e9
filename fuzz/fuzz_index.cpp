// Fuzz target: any bytes as an index file, through the reader and the parser
// into a tree. The first byte picks how the file is read (its piece size,
// a regular file or a pipe, the thread count) and the second the search string's length;
// the rest is the file. The tree must be consistent whatever the input, the
// same whatever the piece size; a format error must be reported with a
// position inside the file; the searches over packed text must agree with
// the plain entry-by-entry test, also when the text is read as UTF-8. The
// file is also parsed on several threads (cut at every place they may cut a
// file this small): the same tree, the same order of the whole-tree search,
// the same error, the same guess of the encoding (on which the lines read
// by character columns depend). A file that begins like an ls -lR listing
// is read as one, by the same rules. Compressed text that the threads cut
// as it is unpacked is cut into parts of a size the second byte picks.
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "index/input.h"
#include "index/parser.h"
#include "tree/find.h"
#include "tree/fold.h"
#include "tree/item.h"
#include "tree/search.h"

namespace {

using xov::tree::DirO;
using xov::tree::ItemP;

void Check(bool ok) {
  if (!ok) std::abort();
}

// Counters equal list lengths, every entry names its parent, a shallow
// directory's path is its parent's path, a slash and its name; gives every
// entry, directory by directory.
std::vector<ItemP> CheckTree(const DirO& root) {
  std::vector<ItemP> all;
  std::vector<std::pair<const DirO*, int>> todo{{&root, 0}};
  while (!todo.empty()) {
    auto [d, depth] = todo.back();
    todo.pop_back();
    uint32_t files = 0, dirs = 0;
    for (auto f = d->FileF(); f; f = f->NextFile(), ++files) {
      Check(f->Mum() == d && !f->IsDir());
      Check(f->Desc().size() < size_t{1} << 32);
      Check(f->Size() >= 0);
      all.push_back(f);
    }
    for (auto s = d->DirF(); s; s = s->NextDir(), ++dirs) {
      Check(s->Mum() == d && s->IsDir());
      if (depth < 8) Check(s->FName() == d->FName() + "/" + std::string(s->Name()));
      all.push_back(s);
      todo.push_back({s, depth + 1});
    }
    Check(files == d->FileNr() && dirs == d->DirNr());
  }
  return all;
}

// The file's bytes as a readable path: a memory file, or a pipe already
// filled and closed at its far end. -1 when that cannot be made.
int MakeInput(const uint8_t* data, size_t size, bool pipe_it, int& other) {
  other = -1;
  if (pipe_it) {
    int fds[2];
    if (size > 60000 || pipe(fds) != 0) return -1;
    if (write(fds[1], data, size) != static_cast<ssize_t>(size)) size = 0;
    close(fds[1]);
    return fds[0];
  }
  int fd = memfd_create("xov-fuzz-index", MFD_CLOEXEC);
  if (fd < 0) return -1;
  size_t done = 0;
  while (done < size) {
    ssize_t n = write(fd, data + done, size - done);
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  return done == size ? fd : (close(fd), -1);
}

// The UTF-8 match by its definition: at some character of `text`, the
// characters that follow, folded, are those of `sub`.
bool FoldedIn(std::string_view sub, std::string_view text) {
  const std::vector<char32_t> want = xov::tree::FoldedCharacters(sub);
  if (want.empty()) return text.empty();
  std::vector<char32_t> have;
  for (size_t at = 0, len; at < text.size(); at += len)
    have.push_back(
        xov::tree::FoldCase(xov::tree::DecodeUtf8(text.data() + at, text.size() - at, len)));
  for (size_t i = 0; i + want.size() <= have.size(); ++i)
    if (std::equal(want.begin(), want.end(), have.begin() + static_cast<std::ptrdiff_t>(i)))
      return true;
  return false;
}

struct Outcome {
  std::optional<xov::index::FormatError> error;
  bool unpack_error = false;
  xov::console::Encoding guess = xov::console::Encoding::Cp437;
  size_t entries = 0;
};

struct NotOpened {};

Outcome Load(xov::tree::RootO& root, const uint8_t* data, size_t size, size_t piece, bool pipe_it,
             unsigned threads = 1, size_t part = 1) {
  Outcome out;
  int other = -1;
  int fd = MakeInput(data, size, pipe_it, other);
  if (fd < 0) return out;
  xov::index::InputO in(piece);
  try {
    // Bytes that begin like compressed data are unpacked: the first piece
    // already in Open.
    if (!in.Open("/proc/self/fd/" + std::to_string(fd))) throw NotOpened{};
    uint64_t last = 0;
    try {
      out.guess = xov::index::InitRoot(
          root, in,
          [&](uint64_t read, uint64_t file_size) {
            Check(read >= last && read <= size && (pipe_it ? file_size == 0 : file_size == size));
            last = read;
          },
          xov::index::Threading{0, threads, part});
    } catch (const xov::index::FormatError& e) {
      Check(e.unpacked || e.position <= size);
      Check(!xov::index::FormatErrorText(e).empty());
      out.error = e;
    }
  } catch (const xov::index::UnpackError&) {
    out.unpack_error = true;
  } catch (const NotOpened&) {
  }
  close(fd);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const size_t pieces[] = {1, 2, 3, 7, 16, 64, 4096, xov::index::InputO::BufSize};
  const size_t piece = pieces[data[0] % 8];
  const bool pipe_it = (data[0] & 8) != 0;
  const size_t sub_len = data[1] % 6;
  const unsigned threads = 2 + (data[0] >> 4) % 7;
  const size_t part = 1 + size_t{data[1]} / 8 * 61;
  data += 2;
  size -= 2;

  static xov::tree::RootO root, whole;
  Outcome got = Load(root, data, size, piece, pipe_it);
  std::vector<ItemP> all = CheckTree(root);
  // Read whole, from a regular file: the same tree, the same error.
  Outcome want = Load(whole, data, size, xov::index::InputO::BufSize, false);
  std::vector<ItemP> all_whole = CheckTree(whole);
  Check(all.size() == all_whole.size());
  for (size_t i = 0; i < all.size(); ++i)
    Check(all[i]->Name() == all_whole[i]->Name() && all[i]->Desc() == all_whole[i]->Desc());
  Check(got.error.has_value() == want.error.has_value());
  Check(got.unpack_error == want.unpack_error);
  if (got.error)
    Check(got.error->position == want.error->position && got.error->line == want.error->line);
  // The guess, and with it whether lines read by character columns count
  // (the error otherwise), does not depend on how the file came in.
  Check(got.error || got.guess == want.guess);

  // On several threads: the same tree, entry by entry, and the same error.
  static xov::tree::RootO threaded;
  Outcome split = Load(threaded, data, size, xov::index::InputO::BufSize, false, threads, part);
  std::vector<ItemP> all_split = CheckTree(threaded);
  Check(all_split.size() == all_whole.size());
  for (size_t i = 0; i < all_split.size(); ++i) {
    ItemP a = all_split[i], b = all_whole[i];
    Check(a->Name() == b->Name() && a->Desc() == b->Desc() && a->IsDir() == b->IsDir());
    if (!a->IsDir())
      Check(static_cast<xov::tree::FileP>(a)->Size() == static_cast<xov::tree::FileP>(b)->Size());
  }
  Check(split.error.has_value() == want.error.has_value());
  Check(split.unpack_error == want.unpack_error);
  Check(split.error || split.guess == want.guess);
  if (split.error)
    Check(split.error->position == want.error->position && split.error->line == want.error->line);
  for (std::string_view s : {std::string_view(), std::string_view("a")}) {
    std::vector<ItemP> x = xov::tree::FindAll(threaded, s), y = xov::tree::FindAll(whole, s);
    Check(x.size() == y.size());
    for (size_t i = 0; i < x.size(); ++i)
      Check(x[i]->Name() == y[i]->Name() && x[i]->Mum()->FName() == y[i]->Mum()->FName());
  }
  threaded.Done();

  // A search string from the file's own first bytes.
  std::string_view sub(reinterpret_cast<const char*>(data), std::min(sub_len, size));
  size_t plain = 0;
  for (ItemP i : all) plain += i->Matches(sub);
  Check(xov::tree::FindAll(root, sub).size() == plain);
  // Read as UTF-8: the scans of packed text against the definition.
  if (!sub.empty()) {
    size_t folded = 0;
    for (ItemP i : all) folded += FoldedIn(sub, i->Desc()) || FoldedIn(sub, i->Name());
    Check(xov::tree::FindAll(root, sub, true).size() == folded);
  }
  std::vector<ItemP> list;
  for (auto d = root.DirF(); d; d = d->NextDir()) list.push_back(d);
  for (auto f = root.FileF(); f; f = f->NextFile()) list.push_back(f);
  if (!list.empty()) {
    const auto count = static_cast<int64_t>(list.size());
    for (int64_t cur : {int64_t{0}, count / 2, count - 1}) {
      int64_t at = cur;
      do at = (at + 1) % count;
      while (at != cur && !list[static_cast<size_t>(at)]->Matches(sub));
      Check(xov::tree::NextMatch(list, cur, sub) == at);
    }
  }
  root.Done();
  whole.Done();
  return 0;
}
