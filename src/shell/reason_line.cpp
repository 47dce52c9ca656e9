// Reason lines for files the program cannot use.
#include "shell/reason_line.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace xov::shell {

std::string ReasonLine(std::string_view name, std::string_view reason) {
  std::string line = "xov: ";
  line += name;
  line += ": ";
  line += reason;
  line += "\r\n";
  return line;
}

std::string OpenFailureReason(const std::string& name) {
  // O_NONBLOCK keeps the open from waiting for a writer when the name is a FIFO.
  const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return std::strerror(errno);
  struct stat st {};
  // Opening a directory read-only succeeds, so only its mode tells it apart; if fstat fails, no
  // reason is given.
  const bool dir = ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode);
  ::close(fd);
  return dir ? std::strerror(EISDIR) : std::string();
}

}  // namespace xov::shell
