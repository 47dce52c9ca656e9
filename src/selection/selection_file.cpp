// FILES.GET on disk: preparation, appends with one write each, closing.
#include "selection/selection_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <unordered_set>
#include <utility>

#include "selection/selection_format.h"

namespace xov::selection {

namespace {

constexpr const char* NotRegular = "not a regular file";

std::string Reason(int err) {
  return std::strerror(err);
}

// The helpers below that can fail share one shape: they return "" on
// success or the system's reason, and hand any result back through their
// last parameter.

std::string ReadAt(int fd, char* buf, size_t size, off_t pos, size_t& got) {
  for (;;) {
    const ssize_t n = ::pread(fd, buf, size, pos);
    if (n >= 0) {
      got = static_cast<size_t>(n);
      return {};
    }
    if (errno != EINTR) return Reason(errno);
  }
}

std::string TruncateTo(int fd, off_t size) {
  while (::ftruncate(fd, size) < 0) {
    if (errno != EINTR) return Reason(errno);
  }
  return {};
}

std::string FileSize(int fd, off_t& size) {
  struct stat st {};
  if (::fstat(fd, &st) < 0) return Reason(errno);
  size = st.st_size;
  return {};
}

// Writes `line` at the end of the file. A line that does not go in whole is
// cut off again, so the file keeps only whole lines; `torn` tells when a
// part stayed that could not be taken back.
std::string WriteLine(int fd, std::string_view line, bool& torn) {
  size_t done = 0;
  off_t start = -1;  // where this line began, once part of it is in
  torn = false;
  while (done < line.size()) {
    const ssize_t n = ::write(fd, line.data() + done, line.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const std::string why = Reason(n < 0 ? errno : EIO);
      torn = start >= 0 && !TruncateTo(fd, start).empty();
      return why;
    }
    done += static_cast<size_t>(n);
    if (start < 0 && done < line.size()) {
      // With O_APPEND the offset now stands right after what was written.
      const off_t end = ::lseek(fd, 0, SEEK_CUR);
      if (end < 0) {
        torn = true;
        return Reason(errno);
      }
      start = end - n;
    }
  }
  return {};
}

// Reads the whole file from its start, chunk by chunk, into `take`.
template <class Take>
std::string ReadChunks(int fd, Take&& take) {
  char buf[65536];
  for (off_t pos = 0;;) {
    size_t n = 0;
    if (std::string why = ReadAt(fd, buf, sizeof buf, pos, n); !why.empty()) return why;
    if (n == 0) return {};
    take(std::string_view(buf, n));
    pos += static_cast<off_t>(n);
  }
}

// Reads the whole file: the header its new lines would fall under, and the
// paths listed under `server_line`.
std::string ScanFile(int fd, std::string_view server_line, std::string& header,
                     std::vector<std::string>& listed) {
  SelectionScan scan(server_line);
  if (std::string why = ReadChunks(fd, [&](std::string_view chunk) { scan.Feed(chunk); });
      !why.empty())
    return why;
  scan.Finish();
  header = scan.LastHeader();
  listed = scan.TakeListed();
  return {};
}

// A DOS editor ends a text file with Ctrl-Z after its last line end; new
// lines must follow the text, not that marker. Only Ctrl-Z bytes at the very
// end after a line end (or making up the whole file) are such a marker: one
// anywhere else is a character of its line, and a line is never shortened.
std::string CutEndMarker(int fd) {
  off_t size = 0;
  if (std::string why = FileSize(fd, size); !why.empty()) return why;
  off_t run = size;    // where the Ctrl-Z bytes at the end begin
  char before = '\n';  // the byte in front of them; the file's start counts as a line end
  char buf[4096];
  while (run > 0) {
    const off_t from = std::max<off_t>(0, run - static_cast<off_t>(sizeof buf));
    size_t n = 0;
    if (std::string why = ReadAt(fd, buf, static_cast<size_t>(run - from), from, n); !why.empty())
      return why;
    if (n != static_cast<size_t>(run - from)) return {};  // shrunk meanwhile: nothing to cut
    while (n > 0 && buf[n - 1] == CtrlZ) --n;
    run = from + static_cast<off_t>(n);
    if (n > 0) {
      before = buf[n - 1];
      break;
    }
  }
  if (run == size || (before != '\r' && before != '\n')) return {};
  return TruncateTo(fd, run);
}

// True when the file's last line lacks its line end (a file edited by
// hand): a line appended to it would be swallowed by that line. A line
// ends at CR, as the file is read; an LF alone (a Unix editor's) is part
// of the line, and a header written after it would be no header.
std::string LastLineUnended(int fd, bool& unended) {
  off_t size = 0;
  if (std::string why = FileSize(fd, size); !why.empty()) return why;
  unended = false;
  if (size == 0) return {};
  char last[2] = {};
  const off_t from = size >= 2 ? size - 2 : 0;
  const size_t want = static_cast<size_t>(size - from);
  size_t n = 0;
  if (std::string why = ReadAt(fd, last, want, from, n); !why.empty()) return why;
  if (n != want) return {};
  const char end = last[want - 1], before = want == 2 ? last[0] : 0;
  unended = end != '\r' && !(end == '\n' && before == '\r');
  return {};
}

// The open file is the one `path` leads to.
bool NamedBy(int fd, const std::string& path) {
  struct stat open_st {};
  struct stat path_st {};
  if (::fstat(fd, &open_st) < 0 || open_st.st_nlink == 0) return false;
  if (::stat(path.c_str(), &path_st) < 0) return false;
  return path_st.st_dev == open_st.st_dev && path_st.st_ino == open_st.st_ino;
}

// Opens `path` for reading and appending, creating it when missing;
// `created` tells whether this call made it.
std::string OpenOrCreate(const std::string& path, UniqueFd& fd, bool& created) {
  // O_NONBLOCK: a FIFO or device of that name must not stall the start.
  constexpr int flags = O_RDWR | O_APPEND | O_NONBLOCK | O_CLOEXEC;
  created = false;
  for (int tries = 0; tries < 3; ++tries) {
    fd = UniqueFd(::open(path.c_str(), flags | O_CREAT | O_EXCL, 0666));
    if (fd.Valid()) {
      created = true;
      return {};
    }
    if (errno != EEXIST) return Reason(errno);
    fd = UniqueFd(::open(path.c_str(), flags));
    if (fd.Valid()) return {};
    if (errno != ENOENT) return Reason(errno);
    // Removed between the two opens, or a symbolic link to nothing.
  }
  // A link to nothing: make what it points to, as a plain create would.
  fd = UniqueFd(::open(path.c_str(), flags | O_CREAT, 0666));
  return fd.Valid() ? std::string() : Reason(errno);
}

// A file this run made and could not even write its header into is taken
// away rather than left empty; not when another program has written to it
// meanwhile or put another file under the name.
void RemoveIfStillEmpty(int fd, const std::string& path) {
  off_t size = 0;
  if (FileSize(fd, size).empty() && size == 0 && NamedBy(fd, path)) ::unlink(path.c_str());
}

// An advisory lock on the whole file, held while a program reads the last
// header and writes one, and while it appends: so programs started at the
// same moment write one header between them. Waits a while for another
// holder, then goes on without it (a stuck holder must not freeze the
// browser); a file system without locks goes on at once. Closing the file
// would also let the lock go.
class FileLock {
 public:
  explicit FileLock(int fd) {
    for (int waited_ms = 0; waited_ms < MaxWaitMs;) {
      if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        fd_ = fd;
        return;
      }
      if (errno == EINTR) continue;
      if (errno != EWOULDBLOCK) return;
      ::usleep(1000);
      ++waited_ms;
    }
  }
  ~FileLock() {
    if (fd_ >= 0) ::flock(fd_, LOCK_UN);
  }
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

 private:
  static constexpr int MaxWaitMs = 1000;
  int fd_ = -1;
};

// Runs `work(fd, st)` on the file `path` leads to, open for reading and
// locked, the name checked again under the lock: a program that had to wait
// may find another file renamed over the one it opened. Without a file
// `work` is not run and there is nothing to report.
template <class Work>
std::string WithLockedFile(const std::string& path, Work&& work) {
  constexpr int max_attempts = 5;
  for (int attempt = 1;; ++attempt) {
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!fd.Valid()) return errno == ENOENT ? std::string() : Reason(errno);
    struct stat st {};
    if (::fstat(fd.Get(), &st) < 0) return Reason(errno);
    if (!S_ISREG(st.st_mode)) return NotRegular;
    FileLock lock(fd.Get());
    if (attempt < max_attempts && !NamedBy(fd.Get(), path)) continue;
    return work(fd.Get(), st);
  }
}

std::string WriteAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return Reason(n < 0 ? errno : EIO);
    text.remove_prefix(static_cast<size_t>(n));
  }
  return {};
}

// The directory part of `path`, for a file beside it and the flush of the
// rename.
std::string DirectoryOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Puts `text` in place of the file `path` names, whose status is `was`: a
// new file beside it with the same permissions and owner, flushed to disk,
// renamed over it. The new file stays open in `out`. On failure nothing
// of it is left and `path` still names the old file.
std::string Replace(const std::string& path, const struct stat& was, std::string_view text,
                    UniqueFd& out) {
  std::string temp = path + ".XXXXXX";
  UniqueFd fd(::mkostemp(temp.data(), O_CLOEXEC));
  if (!fd.Valid()) return Reason(errno);
  std::string why;
  if (::fchmod(fd.Get(), was.st_mode & 07777) < 0) why = Reason(errno);
  // Only a privileged run can give the file to its owner: it tries.
  if (why.empty() && (was.st_uid != ::geteuid() || was.st_gid != ::getegid()))
    (void)!::fchown(fd.Get(), was.st_uid, was.st_gid);
  if (why.empty()) why = WriteAll(fd.Get(), text);
  if (why.empty() && ::fsync(fd.Get()) < 0) why = Reason(errno);
  if (why.empty() && ::rename(temp.c_str(), path.c_str()) < 0) why = Reason(errno);
  if (!why.empty()) {
    ::unlink(temp.c_str());
    return why;
  }
  // The rename itself reaches the disk with its directory.
  if (UniqueFd dir(::open(DirectoryOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
      dir.Valid())
    ::fsync(dir.Get());
  out = std::move(fd);
  return {};
}

}  // namespace

std::string SelectionFile::Unpick(std::string_view entry_path) {
  if (path_.empty()) return Reason(EBADF);
  return WithLockedFile(path_, [&](int fd, const struct stat& st) -> std::string {
    std::string text;
    if (std::string why = ReadChunks(fd, [&](std::string_view chunk) { text += chunk; });
        !why.empty())
      return why;
    size_t removed = 0;
    const std::string kept = WithoutEntries(text, server_line_, entry_path, removed);
    if (removed == 0) return {};
    // A FILES.GET that is a symbolic link stays one: the file it leads to
    // is the one replaced.
    std::string target = path_;
    if (char* real = ::realpath(path_.c_str(), nullptr)) {
      target = real;
      std::free(real);
    }
    UniqueFd fresh;
    if (std::string why = Replace(target, st, kept, fresh); !why.empty()) return why;
    // Appends go to the new file from here on; with its last line gone the
    // one before may be the last, ended or not.
    if (::fcntl(fresh.Get(), F_SETFL, O_APPEND) < 0 ||
        !LastLineUnended(fresh.Get(), unended_).empty()) {
      fd_.Reset();  // the next append opens it afresh
      return {};
    }
    fd_ = std::move(fresh);
    return {};
  });
}

std::string SelectionFile::Picks(std::vector<std::string>& paths) {
  paths.clear();
  if (path_.empty()) return Reason(EBADF);
  return WithLockedFile(path_, [&](int fd, const struct stat&) -> std::string {
    std::string header;
    std::vector<std::string> listed;
    if (std::string why = ScanFile(fd, server_line_, header, listed); !why.empty()) return why;
    std::unordered_set<std::string_view> seen;
    for (std::string& p : listed)
      if (seen.insert(p).second) paths.push_back(p);
    return {};
  });
}

std::string SelectionFile::Prepare(std::string_view server_line, std::string base_dir,
                                   const std::string& path) {
  Close();
  // A write past a file-size limit must fail as a write, not end the run:
  // this file's writes are the program's only ones that can meet it.
  std::signal(SIGXFSZ, SIG_IGN);
  path_ = path;
  server_line_ = server_line;
  base_dir_ = std::move(base_dir);
  listed_at_start_.clear();
  prepared_ = false;
  std::string why = Reopen();
  if (!why.empty()) Close();
  return why;
}

std::string SelectionFile::Append(const tree::FileO& f, bool utf8) {
  if (path_.empty()) return Reason(EBADF);
  for (int attempt = 1;; ++attempt) {
    if (!fd_.Valid() || !NamedBy(fd_.Get(), path_)) {
      if (std::string why = Reopen(); !why.empty()) return why;
    }
    FileLock lock(fd_.Get());
    // A program that unpicked while this one waited for the lock has put a
    // new file under the name: the line goes there.
    if (attempt < MaxAttempts && !NamedBy(fd_.Get(), path_)) continue;
    // Another run may have written its own header since, or a program a
    // line without its end or an end-of-file mark: the file is read again
    // so the pick lands under this run's header, on a line of its own.
    struct stat st {};
    if (::fstat(fd_.Get(), &st) < 0) return Reason(errno);
    if (st.st_size != known_size_) {
      if (std::string why = ReadyForEntries(); !why.empty()) return why;
    }
    std::string why = AppendLine(EntryLine(base_dir_, f, utf8));
    NoteSize();
    return why;
  }
}

void SelectionFile::NoteSize() {
  struct stat st {};
  known_size_ = ::fstat(fd_.Get(), &st) == 0 ? st.st_size : -1;
}

// Appends a line; the first one after an unended last line ends that line
// first, in the same write.
std::string SelectionFile::AppendLine(std::string_view line) {
  std::string ended;
  if (unended_) ended = "\r\n";
  ended += line;
  bool torn = false;
  std::string why = WriteLine(fd_.Get(), ended, torn);
  if (why.empty()) unended_ = false;
  if (torn) unended_ = true;
  return why;
}

void SelectionFile::Close() {
  fd_.Reset();
  path_.clear();
}

// Opens path_ afresh and brings it to where entries can follow.
std::string SelectionFile::Reopen() {
  fd_.Reset();
  // A program that had to wait for the lock may find the file removed or
  // replaced meanwhile: it starts again on what the name now leads to.
  for (int attempt = 1;; ++attempt) {
    UniqueFd fd;
    bool created = false;
    if (std::string why = OpenOrCreate(path_, fd, created); !why.empty()) return why;
    struct stat st {};
    if (::fstat(fd.Get(), &st) < 0) return Reason(errno);
    if (!S_ISREG(st.st_mode)) return NotRegular;
    if (::fcntl(fd.Get(), F_SETFL, O_APPEND) < 0) return Reason(errno);
    FileLock lock(fd.Get());
    if (attempt < MaxAttempts && !NamedBy(fd.Get(), path_)) continue;
    fd_ = std::move(fd);
    std::string why = ReadyForEntries();
    if (!why.empty()) {
      if (created) RemoveIfStillEmpty(fd_.Get(), path_);
      fd_.Reset();
    }
    return why;
  }
}

// With fd_ open and locked: cuts an end-of-file mark, reads the file, and
// writes the header when the last one names another server.
std::string SelectionFile::ReadyForEntries() {
  const int fd = fd_.Get();
  if (std::string why = CutEndMarker(fd); !why.empty()) return why;
  std::string last_header;
  std::vector<std::string> listed;
  if (std::string why = ScanFile(fd, server_line_, last_header, listed); !why.empty()) return why;
  if (std::string why = LastLineUnended(fd, unended_); !why.empty()) return why;
  if (last_header != server_line_) {
    if (std::string why = AppendLine(server_line_ + "\r\n"); !why.empty()) return why;
  }
  // What the file held when this run began; a file made again later adds
  // nothing to it.
  if (!prepared_) listed_at_start_ = std::move(listed);
  prepared_ = true;
  NoteSize();
  return {};
}

}  // namespace xov::selection
