// Directory walking with openat, checking each opened directory's real path.
#include "fetch/local_tree.h"

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>

namespace xov::fetch {

void Fd::Reset() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

namespace {

std::string RealPathOf(int fd) {
  char buf[PATH_MAX];
  std::string link = "/proc/self/fd/" + std::to_string(fd);
  ssize_t n = ::readlink(link.c_str(), buf, sizeof buf);
  return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
}

}  // namespace

LocalTree::LocalTree(const std::string& dir) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  root_ = Fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!root_.Valid())
    throw std::runtime_error("cannot open the directory " + dir + ": " + std::strerror(errno));
  real_root_ = RealPathOf(root_.Get());
  if (real_root_.empty()) throw std::runtime_error("cannot find where " + dir + " lies");
}

bool LocalTree::Inside(int fd) const {
  std::string real = RealPathOf(fd);
  if (real.empty()) return false;
  if (real_root_ == "/") return true;
  return real == real_root_ ||
         (real.compare(0, real_root_.size(), real_root_) == 0 && real[real_root_.size()] == '/');
}

std::variant<FilePlace, PlaceError> LocalTree::Place(const std::string& rel) const {
  Fd dir(::dup(root_.Get()));
  size_t pos = 0;
  std::string walked;
  for (size_t slash; (slash = rel.find('/', pos)) != rel.npos; pos = slash + 1) {
    std::string seg = rel.substr(pos, slash - pos);
    walked += (walked.empty() ? "" : "/") + seg;
    if (::mkdirat(dir.Get(), seg.c_str(), 0777) != 0 && errno != EEXIST)
      return PlaceError{"cannot make the directory " + walked + ": " + std::strerror(errno)};
    Fd next(::openat(dir.Get(), seg.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!next.Valid()) {
      if (errno == ENOTDIR) return PlaceError{walked + " is not a directory", true};
      return PlaceError{"cannot open the directory " + walked + ": " + std::strerror(errno)};
    }
    // A symbolic link here may point anywhere: the opened directory must
    // still lie below the output directory.
    if (!Inside(next.Get()))
      return PlaceError{walked + " leads outside the output directory", true};
    dir = std::move(next);
  }
  std::string name = rel.substr(pos);
  struct stat st {};
  for (const std::string& n : {name, name + ".part"}) {
    if (::fstatat(dir.Get(), n.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode))
      return PlaceError{(walked.empty() ? "" : walked + "/") + n + " is a symbolic link", true};
  }
  return FilePlace{std::move(dir), name};
}

}  // namespace xov::fetch
