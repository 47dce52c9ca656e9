// Running a piece of a test as an ordinary user: root may read and write
// anything, so a test of a refusal runs its body in a child that is not.
#pragma once

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

namespace xov::test_support {

// Runs `body` in a child process, as the user nobody when the test runs as
// root (`dir` is then given to nobody); returns the child's report.
inline std::string AsOrdinaryUser(const std::string& dir,
                                  const std::function<std::string()>& body) {
  int out[2];
  if (::pipe(out) != 0) return "pipe failed";
  const passwd* nobody = ::getpwnam("nobody");
  if (::geteuid() == 0 && (nobody == nullptr || ::chown(dir.c_str(), nobody->pw_uid, 0) != 0))
    return "no ordinary user";
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(out[0]);
    if (::geteuid() == 0 && (::setgid(nobody->pw_gid) != 0 || ::setuid(nobody->pw_uid) != 0))
      ::_exit(3);
    const std::string report = body();
    if (::write(out[1], report.data(), report.size()) < 0) ::_exit(4);
    ::_exit(0);
  }
  ::close(out[1]);
  std::string got;
  char buf[512];
  for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) > 0;)
    got.append(buf, static_cast<size_t>(n));
  ::close(out[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
  return got;
}

}  // namespace xov::test_support
