// A loaded tree as rows of text, for comparing whole trees in the reader's
// tests, and a load of given bytes from a file or a pipe.
#pragma once

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "console/encoding.h"
#include "index/parser.h"
#include "support/temp_dir.h"
#include "tree/item.h"

namespace xov::index::test_rows {

// One entry: directory path, name, kind ('f' or 'd'), size, description.
struct Row {
  std::string dir;
  std::string name;
  char kind;
  int64_t size;
  std::string desc;
  bool operator==(const Row&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const Row& r) {
  return os << '{' << r.dir << ", " << r.name << ", " << r.kind << ", " << r.size << ", " << r.desc
            << '}';
}

// Every entry, directory by directory depth first, files first; each
// counter checked against its list.
inline std::vector<Row> Rows(const tree::DirO& root) {
  std::vector<Row> rows;
  std::vector<const tree::DirO*> todo{&root};
  while (!todo.empty()) {
    const tree::DirO* d = todo.back();
    todo.pop_back();
    const std::string dir = d->FName();
    uint32_t files = 0, dirs = 0;
    for (auto f = d->FileF(); f; f = f->NextFile(), ++files)
      rows.push_back({dir, std::string(f->Name()), 'f', f->Size(), std::string(f->Desc())});
    std::vector<const tree::DirO*> subs;
    for (auto s = d->DirF(); s; s = s->NextDir(), ++dirs) {
      rows.push_back({dir, std::string(s->Name()), 'd', 0, std::string(s->Desc())});
      subs.push_back(s);
    }
    EXPECT_EQ(files, d->FileNr()) << dir;
    EXPECT_EQ(dirs, d->DirNr()) << dir;
    todo.insert(todo.end(), subs.rbegin(), subs.rend());
  }
  return rows;
}

// What a load told, and its guess of the text's encoding.
struct Loaded : LoadResult {
  console::Encoding guess = console::Encoding::Cp437;
};

// Opens `bytes` as a regular file or, with `pipe`, as the read end of a
// pipe a thread writes them into, and loads it into `root`.
inline Loaded LoadBytes(tree::RootO& root, const std::string& bytes, bool pipe = false,
                        size_t piece = InputO::BufSize, const Threading& threading = {}) {
  InputO in(piece);
  if (!pipe) {
    test_support::TempFile file(bytes);
    EXPECT_TRUE(in.Open(file.Path()));
    Loaded out;
    out.guess = InitRoot(root, in, {}, threading, &out);
    return out;
  }
  // A load that stops early leaves the writer a closed pipe.
  ::signal(SIGPIPE, SIG_IGN);
  int fds[2];
  EXPECT_EQ(::pipe(fds), 0);
  std::thread writer([&] {
    size_t done = 0;
    while (done < bytes.size()) {
      ssize_t n = ::write(fds[1], bytes.data() + done, bytes.size() - done);
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    ::close(fds[1]);
  });
  struct Join {
    std::thread& t;
    int fd;
    ~Join() {
      ::close(fd);
      t.join();
    }
  };
  // The read end goes after the load, so that a writer a failed load left
  // behind ends too (the first piece's unpacking may fail in Open).
  Join join{writer, fds[0]};
  EXPECT_TRUE(in.Open("/proc/self/fd/" + std::to_string(fds[0])));
  Loaded out;
  out.guess = InitRoot(root, in, {}, {}, &out);
  return out;
}

}  // namespace xov::index::test_rows
