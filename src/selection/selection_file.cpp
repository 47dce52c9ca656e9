// FILES.GET on disk: preparation, appends with one write each, closing.
#include "selection/selection_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "selection/selection_format.h"

namespace xov::selection {

std::string BaseDir;

namespace {

// Only this many bytes at the end are looked at for a Ctrl-Z to cut.
constexpr off_t CtrlZTail = 128;

class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  UniqueFd(UniqueFd&& o) noexcept : fd_(std::exchange(o.fd_, -1)) {}
  UniqueFd& operator=(UniqueFd&& o) noexcept {
    if (this != &o) {
      Reset();
      fd_ = std::exchange(o.fd_, -1);
    }
    return *this;
  }
  ~UniqueFd() { Reset(); }
  int Get() const { return fd_; }
  bool Valid() const { return fd_ >= 0; }
  void Reset() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_ = -1;
};

std::string Reason(int err) {
  return std::strerror(err);
}

constexpr const char* NotRegular = "not a regular file";

// Writes `line` at the end of the file. A line that does not go in whole is
// cut off again, so the file keeps only whole lines.
std::string WriteLine(int fd, std::string_view line) {
  size_t done = 0;
  off_t start = -1;  // where this line began, once part of it is in
  while (done < line.size()) {
    const ssize_t n = ::write(fd, line.data() + done, line.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const int err = n < 0 ? errno : EIO;
      if (start >= 0) {
        while (::ftruncate(fd, start) < 0 && errno == EINTR) {
        }
      }
      return Reason(err);
    }
    // With O_APPEND the offset now stands right after what was written.
    if (start < 0) start = ::lseek(fd, 0, SEEK_CUR) - n;
    done += static_cast<size_t>(n);
  }
  return {};
}

// The header the file's new lines would fall under, into `header`.
std::string ReadLastHeader(int fd, std::string& header) {
  HeaderScan scan;
  char buf[65536];
  off_t pos = 0;
  while (!scan.Done()) {
    const ssize_t n = ::pread(fd, buf, sizeof buf, pos);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Reason(errno);
    if (n == 0) break;
    scan.Feed(std::string_view(buf, static_cast<size_t>(n)));
    pos += n;
  }
  scan.Finish();
  header = scan.LastHeader();
  return {};
}

// A Ctrl-Z near the end would hide the lines written after it.
std::string CutCtrlZ(int fd, off_t size) {
  const off_t from = std::max<off_t>(0, size - CtrlZTail);
  char tail[CtrlZTail];
  const ssize_t n = ::pread(fd, tail, static_cast<size_t>(size - from), from);
  if (n < 0) return Reason(errno);
  const char* z = std::find(tail, tail + n, CtrlZ);
  if (z != tail + n && ::ftruncate(fd, from + (z - tail)) < 0) return Reason(errno);
  return {};
}

// True when the file's last line lacks its line end (a file edited by
// hand): a line appended to it would be swallowed by that line.
bool LastLineUnended(int fd, std::string& why) {
  const off_t size = ::lseek(fd, 0, SEEK_END);
  if (size <= 0) return false;
  char last = 0;
  if (::pread(fd, &last, 1, size - 1) != 1) {
    why = Reason(errno);
    return false;
  }
  return last != '\n' && last != '\r';
}

class SelectionFile {
 public:
  std::string Open(std::string_view server_line, const std::string& path) {
    Close();
    path_ = path;
    server_line_ = server_line;
    return Reopen();
  }

  std::string Append(const tree::FileO& f) {
    if (path_.empty()) return Reason(EBADF);
    if (!fd_.Valid() || MovedAway()) {
      if (std::string why = Reopen(); !why.empty()) return why;
    }
    return AppendLine(fd_.Get(), EntryLine(BaseDir, f));
  }

  void Close() {
    fd_.Reset();
    path_.clear();
  }

 private:
  // Appends a line; the first one of an opened file also ends a last line
  // found unended, in the same write.
  std::string AppendLine(int fd, std::string_view line) {
    if (!unended_) return WriteLine(fd, line);
    std::string ended = "\r\n";
    ended += line;
    std::string why = WriteLine(fd, ended);
    if (why.empty()) unended_ = false;
    return why;
  }

  // Opens path_ afresh and brings it to where entries can follow.
  std::string Reopen() {
    fd_.Reset();
    // O_NONBLOCK: a FIFO or device of that name must not stall the start.
    UniqueFd fd(::open(path_.c_str(), O_RDWR | O_CREAT | O_APPEND | O_NONBLOCK | O_CLOEXEC, 0666));
    if (!fd.Valid()) return Reason(errno);
    struct stat st {};
    if (::fstat(fd.Get(), &st) < 0) return Reason(errno);
    if (!S_ISREG(st.st_mode)) return NotRegular;
    ::fcntl(fd.Get(), F_SETFL, O_APPEND);
    std::string last_header;
    if (std::string why = ReadLastHeader(fd.Get(), last_header); !why.empty()) return why;
    if (std::string why = CutCtrlZ(fd.Get(), st.st_size); !why.empty()) return why;
    std::string why_unended;
    unended_ = LastLineUnended(fd.Get(), why_unended);
    if (!why_unended.empty()) return why_unended;
    if (last_header != server_line_) {
      if (std::string why = AppendLine(fd.Get(), server_line_ + "\r\n"); !why.empty()) return why;
    }
    dev_ = st.st_dev;
    ino_ = st.st_ino;
    fd_ = std::move(fd);
    return {};
  }

  // The open file is no longer the one the name leads to.
  bool MovedAway() const {
    struct stat open_st {};
    struct stat path_st {};
    if (::fstat(fd_.Get(), &open_st) < 0 || open_st.st_nlink == 0) return true;
    if (::stat(path_.c_str(), &path_st) < 0) return true;
    return path_st.st_dev != dev_ || path_st.st_ino != ino_;
  }

  UniqueFd fd_;
  std::string path_;
  std::string server_line_;
  bool unended_ = false;
  dev_t dev_ = 0;
  ino_t ino_ = 0;
};

SelectionFile& Sf() {
  static SelectionFile sf;
  return sf;
}

}  // namespace

bool PrepareSelectionFile(std::string_view server_line, const std::string& path) {
  const bool ok = Sf().Open(server_line, path).empty();
  if (!ok) Sf().Close();
  return ok;
}

std::string AppendSelection(const tree::FileO& f) {
  return Sf().Append(f);
}

void CloseSelectionFile() {
  Sf().Close();
}

}  // namespace xov::selection

namespace xov::selection {

// Filled in by the preparation once it reads the entry lines.
const std::vector<std::string>& ListedAtStart() {
  static const std::vector<std::string> none;
  return none;
}

}  // namespace xov::selection
