// Directory walking with openat from the output directory's descriptor:
// real directories are opened without following links, and only a symbolic
// link met on the way has its target's place checked.
#include "fetch/local_tree.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "fetch/resume_record.h"

namespace xov::fetch {

namespace {

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

std::string Joined(const std::string& dir, const std::string& name) {
  return dir.empty() ? name : dir + "/" + name;
}

}  // namespace

LocalTree::LocalTree(const std::string& dir) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  root_ = UniqueFd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  // The directory could not be made: that says why, not the open after it.
  if (!root_.Valid() && ec)
    throw std::runtime_error("cannot make the directory " + dir + ": " + ec.message());
  if (!root_.Valid())
    throw std::runtime_error("cannot open the directory " + dir + ": " + std::strerror(errno));
  if (::fstat(root_.Get(), &root_stat_) != 0)
    throw std::runtime_error("cannot look at the directory " + dir + ": " + std::strerror(errno));
}

// Climbs from `fd` through ".." until the output directory or the top of
// the file system: by identity, not by path, so no path length limits it.
bool LocalTree::Inside(int fd) const {
  UniqueFd dir(::dup(fd));
  for (int depth = 0; dir.Valid() && depth < 4096; ++depth) {
    struct stat st {};
    if (::fstat(dir.Get(), &st) != 0) return false;
    if (SameFile(st, root_stat_)) return true;
    UniqueFd up(::openat(dir.Get(), "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    struct stat up_st {};
    if (!up.Valid() || ::fstat(up.Get(), &up_st) != 0 || SameFile(up_st, st)) return false;
    dir = std::move(up);
  }
  return false;
}

std::variant<UniqueFd, PlaceError> LocalTree::OpenStep(int dir, const std::string& seg,
                                                       const std::string& walked) const {
  UniqueFd next(::openat(dir, seg.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (next.Valid()) return next;  // a real directory below one inside is inside
  int err = errno;
  struct stat st {};
  if (::fstatat(dir, seg.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode)) {
    // A symbolic link may point anywhere: the directory it opens must
    // still lie below the output directory.
    UniqueFd target(::openat(dir, seg.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!target.Valid()) return PlaceError{walked + " is a symbolic link to no directory", true};
    if (!Inside(target.Get()))
      return PlaceError{walked + " leads outside the output directory", true};
    return target;
  }
  if (err == ENOTDIR) return PlaceError{walked + " is not a directory", true};
  return PlaceError{"cannot open the directory " + walked + ": " + std::strerror(err), false, err};
}

std::variant<FilePlace, PlaceError> LocalTree::Place(const std::string& rel) const {
  UniqueFd dir(::dup(root_.Get()));
  if (!dir.Valid())
    return PlaceError{std::string("cannot open the output directory: ") + std::strerror(errno),
                      false, errno};
  size_t pos = 0;
  std::string walked;
  for (size_t slash; (slash = rel.find('/', pos)) != rel.npos; pos = slash + 1) {
    std::string seg = rel.substr(pos, slash - pos);
    walked = Joined(walked, seg);
    if (::mkdirat(dir.Get(), seg.c_str(), 0777) != 0 && errno != EEXIST)
      return PlaceError{"cannot make the directory " + walked + ": " + std::strerror(errno), false,
                        errno};
    auto next = OpenStep(dir.Get(), seg, walked);
    if (auto* err = std::get_if<PlaceError>(&next)) return std::move(*err);
    dir = std::move(std::get<UniqueFd>(next));
  }
  std::string name = rel.substr(pos);
  struct stat st {};
  for (const std::string& n : {name, TempName(name), RecordName(name)}) {
    if (::fstatat(dir.Get(), n.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode))
      return PlaceError{
          Joined(walked, name) + (n == name ? "" : "'s temporary file") + " is a symbolic link",
          true};
  }
  return FilePlace{std::move(dir), name, Joined(walked, name)};
}

}  // namespace xov::fetch
