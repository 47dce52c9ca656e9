// The .part files: open with every check, save and rename, keep or remove.
#include "fetch/part_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace xov::fetch {

// Carries a .part from opening to its end. OpenPart comes first and leaves the descriptor at the
// end of the bytes already held, whose number PartSize gives; after the writing, the file is
// committed under its own name, closed for a later run or dropped. Names are resolved from the
// place's open directory, which must stay open throughout.
std::string PartName(const std::string& name) {
  return name + ".part";
}

std::variant<UniqueFd, PlaceError> OpenPart(const FilePlace& place) {
  std::string part = PartName(place.name);
  std::string shown = PartName(place.shown);
  // Non-blocking: a FIFO put there must fail the open, not hang it.
  UniqueFd fd(::openat(place.dir.Get(), part.c_str(),
                       O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666));
  if (!fd.Valid()) {
    // Saved at once, because fstatat may overwrite errno. The look at the name only serves to give
    // a clearer reason than the failed open does.
    int err = errno;
    struct stat st {};
    if (::fstatat(place.dir.Get(), part.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
      if (S_ISLNK(st.st_mode)) return PlaceError{shown + " is a symbolic link", true};
      if (!S_ISREG(st.st_mode)) return PlaceError{shown + " is there but is not a file"};
    }
    return PlaceError{"cannot open " + shown + ": " + std::strerror(err)};
  }
  struct stat st {};
  if (::fstat(fd.Get(), &st) != 0)
    return PlaceError{"cannot look at " + shown + ": " + std::strerror(errno)};
  // Looks at the open descriptor, not at the name, so it judges the very file to be written. A
  // FIFO that has a reader opens without error and is caught here.
  if (!S_ISREG(st.st_mode)) return PlaceError{shown + " is there but is not a file"};
  // Another name for the same file may lie outside: writing would change it.
  if (st.st_nlink > 1) return PlaceError{shown + " has other names (hard links)", true};
  // Non-blocking mode was wanted for the open alone. Seeking to the end makes new bytes follow the
  // old ones.
  int flags = ::fcntl(fd.Get(), F_GETFL);
  if (flags < 0 || ::fcntl(fd.Get(), F_SETFL, flags & ~O_NONBLOCK) != 0 ||
      ::lseek(fd.Get(), 0, SEEK_END) < 0)
    return PlaceError{"cannot set up " + shown + ": " + std::strerror(errno)};
  return fd;
}

int64_t PartSize(const UniqueFd& part) {
  struct stat st {};
  return ::fstat(part.Get(), &st) == 0 ? st.st_size : 0;
}

std::string CommitPart(const FilePlace& place, UniqueFd& part) {
  std::string shown = PartName(place.shown);
  // Saved before the rename, so that a crash does not leave the final name on bytes that never
  // reached the disk.
  if (::fsync(part.Get()) != 0) return "cannot save " + shown + ": " + std::strerror(errno);
  // Replaces a file already bearing that name.
  if (::renameat(place.dir.Get(), PartName(place.name).c_str(), place.dir.Get(),
                 place.name.c_str()) != 0)
    return "cannot rename " + shown + ": " + std::strerror(errno);
  part.Reset();
  return "";
}

void ClosePart(const FilePlace& place, UniqueFd& part) {
  if (!part.Valid()) return;
  // Must be read before Reset closes the descriptor. A .part already committed or dropped is no
  // longer valid and returns above.
  bool empty = PartSize(part) == 0;
  part.Reset();
  if (empty) ::unlinkat(place.dir.Get(), PartName(place.name).c_str(), 0);
}

bool DropPart(const FilePlace& place, UniqueFd& part) {
  part.Reset();
  // Also false when there was no .part to remove.
  return ::unlinkat(place.dir.Get(), PartName(place.name).c_str(), 0) == 0;
}

}  // namespace xov::fetch
