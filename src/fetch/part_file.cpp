// The temporary files and records: open with every check, save and rename,
// keep or remove.
#include "fetch/part_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace xov::fetch {

namespace {

// Upper limit in bytes on a record that ReadRecord loads: a file of exactly 65536 is still read,
// one byte more counts as no record. This bounds the memory that a strange file under the record's
// name can claim.
constexpr int64_t MaxRecord = 65536;

}  // namespace

// The result of unlinkat is dropped, so callers can use this whether or not a record exists.
void RemoveRecord(const FilePlace& place) {
  ::unlinkat(place.dir.Get(), RecordName(place.name).c_str(), 0);
}

std::string PartShown(const FilePlace& place) {
  return "the temporary file of " + place.shown;
}

std::variant<UniqueFd, PlaceError> OpenPart(const FilePlace& place) {
  std::string part = TempName(place.name);
  std::string shown = PartShown(place);
  // Non-blocking: a FIFO put there must fail the open, not hang it.
  UniqueFd fd(::openat(place.dir.Get(), part.c_str(),
                       O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666));
  // The errno of the open is kept first because fstatat may overwrite it. The second look at the
  // name only serves a clearer message, for instance when O_NOFOLLOW turned down a symbolic link;
  // otherwise the saved error is reported.
  if (!fd.Valid()) {
    int err = errno;
    struct stat st {};
    if (::fstatat(place.dir.Get(), part.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
      if (S_ISLNK(st.st_mode)) return PlaceError{shown + " is a symbolic link", true};
      if (!S_ISREG(st.st_mode)) return PlaceError{shown + " is there but is not a file"};
    }
    return PlaceError{"cannot open " + shown + ": " + std::strerror(err), false, err};
  }
  struct stat st {};
  // These checks ask the open descriptor, not the name, so they hold for the very file that will
  // be written even if the name is changed meanwhile. A FIFO that already has a reader opens
  // without error and is turned away here.
  if (::fstat(fd.Get(), &st) != 0)
    return PlaceError{"cannot look at " + shown + ": " + std::strerror(errno)};
  if (!S_ISREG(st.st_mode)) return PlaceError{shown + " is there but is not a file"};
  // Another name for the same file may lie outside: writing would change it.
  if (st.st_nlink > 1) return PlaceError{shown + " has other names (hard links)", true};
  // O_NONBLOCK was wanted for the open alone, so it is cleared while the other flags stay. The
  // seek to the end makes new bytes follow those kept from an earlier run.
  int flags = ::fcntl(fd.Get(), F_GETFL);
  if (flags < 0 || ::fcntl(fd.Get(), F_SETFL, flags & ~O_NONBLOCK) != 0 ||
      ::lseek(fd.Get(), 0, SEEK_END) < 0)
    return PlaceError{"cannot set up " + shown + ": " + std::strerror(errno)};
  return fd;
}

int64_t PartSize(const UniqueFd& part) {
  struct stat st {};
  // A failed fstat gives 0, the same answer as an empty file.
  return ::fstat(part.Get(), &st) == 0 ? st.st_size : 0;
}

std::optional<ResumeRecord> ReadRecord(const FilePlace& place) {
  UniqueFd fd(::openat(place.dir.Get(), RecordName(place.name).c_str(),
                       O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  struct stat st {};
  // The order matters: fstat needs a valid descriptor, and mode and size mean something only once
  // it has succeeded.
  if (!fd.Valid() || ::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > MaxRecord)
    return std::nullopt;
  std::string text(static_cast<size_t>(st.st_size), '\0');
  size_t got = 0;
  // One read may bring fewer bytes than asked for, so it repeats until the size seen by fstat is
  // reached. If the file has shrunk since, read returns 0 early and the record counts as absent.
  while (got < text.size()) {
    ssize_t n = ::read(fd.Get(), text.data() + got, text.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return std::nullopt;
    got += static_cast<size_t>(n);
  }
  return ParseRecord(text);
}

std::string WriteRecord(const FilePlace& place, const ResumeRecord& record) {
  std::string name = RecordName(place.name);
  // The old name goes first so that O_EXCL below can insist on a new file; ENOENT is fine, as
  // there may be no record yet.
  if (::unlinkat(place.dir.Get(), name.c_str(), 0) != 0 && errno != ENOENT)
    return "cannot replace the record of " + place.shown + ": " + std::strerror(errno);
  UniqueFd fd(::openat(place.dir.Get(), name.c_str(),
                       O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
  if (!fd.Valid()) return "cannot write the record of " + place.shown + ": " + std::strerror(errno);
  std::string text = FormatRecord(record);
  for (size_t done = 0; done < text.size();) {
    ssize_t w = ::write(fd.Get(), text.data() + done, text.size() - done);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) {
      // The errno is saved before closing and unlinking can change it. The half-written record is
      // removed so that a later ReadRecord does not find it.
      int err = errno;
      fd.Reset();
      RemoveRecord(place);
      return "cannot write the record of " + place.shown + ": " + std::strerror(err);
    }
    done += static_cast<size_t>(w);
  }
  return "";
}

std::string CommitPart(const FilePlace& place, UniqueFd& part) {
  std::string shown = PartShown(place);
  // The bytes must reach the disk before the rename, or a crash could leave the final name on an
  // incomplete file.
  if (::fsync(part.Get()) != 0) return "cannot save " + shown + ": " + std::strerror(errno);
  if (::renameat(place.dir.Get(), TempName(place.name).c_str(), place.dir.Get(),
                 place.name.c_str()) != 0)
    return "cannot rename " + shown + ": " + std::strerror(errno);
  part.Reset();
  // The record goes only after the rename has succeeded; on an earlier return both it and the
  // temporary file stay.
  RemoveRecord(place);
  return "";
}

void ClosePart(const FilePlace& place, UniqueFd& part) {
  if (!part.Valid()) return;
  // The size has to be taken while the descriptor is still open.
  bool empty = PartSize(part) == 0;
  part.Reset();
  if (empty) {
    ::unlinkat(place.dir.Get(), TempName(place.name).c_str(), 0);
    RemoveRecord(place);
  }
}

bool DropPart(const FilePlace& place, UniqueFd& part) {
  part.Reset();
  RemoveRecord(place);
  // ENOENT counts as success, since all that matters is that the file is gone.
  return ::unlinkat(place.dir.Get(), TempName(place.name).c_str(), 0) == 0 || errno == ENOENT;
}

}  // namespace xov::fetch
