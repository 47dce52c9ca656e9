// The output directory, opened once: every file is reached from it by
// opening one directory at a time, and a symbolic link on the way is
// followed only when the directory it opens lies below it, so no link
// already there can lead a file outside.
#pragma once

#include <sys/stat.h>

#include <string>
#include <variant>

namespace xov::fetch {

// An open file descriptor, closed with its owner.
class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() { Reset(); }
  Fd(Fd&& o) noexcept : fd_(o.Release()) {}
  Fd& operator=(Fd&& o) noexcept {
    if (this != &o) {
      Reset();
      fd_ = o.Release();
    }
    return *this;
  }
  int Get() const { return fd_; }
  bool Valid() const { return fd_ >= 0; }
  int Release() {
    int fd = fd_;
    fd_ = -1;
    return fd;
  }
  void Reset();

 private:
  int fd_ = -1;
};

// A file's directory, open, and the file's own name in it.
struct FilePlace {
  Fd dir;
  std::string name;
  std::string shown;  // its path below the output directory, for messages
};

struct PlaceError {
  std::string reason;
  bool refused = false;  // the path leads outside: never to be tried again
};

class LocalTree {
 public:
  // Opens (creating when missing) the output directory; throws
  // std::runtime_error with the reason when it cannot.
  explicit LocalTree(const std::string& dir);

  // The directory of `rel` (a path LocalPath accepted), opened step by step
  // and created where missing; refused when a step leads outside the tree,
  // or when the file's own name (or its .part) is a symbolic link.
  std::variant<FilePlace, PlaceError> Place(const std::string& rel) const;

 private:
  bool Inside(int fd) const;
  std::variant<Fd, PlaceError> OpenStep(int dir, const std::string& seg,
                                        const std::string& walked) const;

  Fd root_;
  struct stat root_stat_ {};
};

}  // namespace xov::fetch
