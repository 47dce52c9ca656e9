// Whole writes to a non-blocking descriptor: a pipe far smaller than the
// bytes must still carry every byte, in order.
#include "platform/write_all.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <string>
#include <thread>

namespace xov::platform {
namespace {

struct Pipe {
  // Only the write end is non-blocking; reads still block, so a reader sleeps until bytes or end
  // of file come.
  Pipe() {
    EXPECT_EQ(::pipe(fd), 0);
    ::fcntl(fd[1], F_SETFL, ::fcntl(fd[1], F_GETFL) | O_NONBLOCK);
  }
  ~Pipe() {
    for (int f : fd)
      if (f >= 0) ::close(f);
  }
  // -1 marks an end the destructor must skip.
  int fd[2] = {-1, -1};
};

TEST(WriteAll, AFullNonBlockingDescriptorIsWaitedFor) {
  Pipe p;
  std::string bytes;
  // The running number makes each sequence differ, so swapped pieces show even when the size
  // matches.
  for (int i = 0; bytes.size() < (1u << 20); ++i) bytes += "\x1b[" + std::to_string(i) + ";1H#";
  std::string got;
  std::thread reader([&] {
    char buf[4096];
    ssize_t n;
    while ((n = ::read(p.fd[0], buf, sizeof buf)) > 0) {
      got.append(buf, static_cast<size_t>(n));
    }
  });
  const bool ok = WriteAll(p.fd[1], bytes);
  ::close(p.fd[1]);
  p.fd[1] = -1;
  // The reader's loop ends only once the write end is closed; joining before that would hang.
  reader.join();
  EXPECT_TRUE(ok);
  EXPECT_EQ(got.size(), bytes.size());
  EXPECT_TRUE(got == bytes) << "the bytes came in another order";
}

TEST(WriteAll, ADescriptorThatFailsEndsTheWrite) {
  // By default, writing to a pipe with no reader kills the process; ignored, the write fails with
  // EPIPE.
  std::signal(SIGPIPE, SIG_IGN);
  Pipe p;
  ::close(p.fd[0]);
  p.fd[0] = -1;
  EXPECT_FALSE(WriteAll(p.fd[1], "gone"));
  EXPECT_FALSE(WriteAll(-1, "no descriptor"));
  EXPECT_TRUE(WriteAll(-1, "")) << "nothing to write is done at once";
}

}  // namespace
}  // namespace xov::platform
