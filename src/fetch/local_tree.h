// The output directory, opened once: every file is reached from it by
// opening one directory at a time and checking that each one really lies
// below it, so no symbolic link already there can lead a file outside.
#pragma once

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

  Fd root_;
  std::string real_root_;
};

}  // namespace xov::fetch
