// The output directory, opened once: every file is reached from it by
// opening one directory at a time, and a symbolic link on the way is
// followed only when the directory it opens lies below it, so no link
// already there can lead a file outside.
#pragma once

#include <sys/stat.h>

#include <string>
#include <variant>

#include "support/unique_fd.h"

namespace xov::fetch {

// A file's directory, open, and the file's own name in it.
struct FilePlace {
  UniqueFd dir;
  std::string name;
  std::string shown;  // its path below the output directory, for messages
};

struct PlaceError {
  std::string reason;
  bool refused = false;  // the path leads outside: never to be tried again
  int error = 0;         // the system's errno behind it, when any
};

class LocalTree {
 public:
  // Opens (creating when missing) the output directory; throws
  // std::runtime_error with the reason when it cannot.
  explicit LocalTree(const std::string& dir);

  // The directory of `rel` (a path LocalPath accepted), opened step by step
  // and created where missing; refused when a step leads outside the tree,
  // or when the file's own name (or its temporary file or record) is a
  // symbolic link.
  std::variant<FilePlace, PlaceError> Place(const std::string& rel) const;

 private:
  bool Inside(int fd) const;
  std::variant<UniqueFd, PlaceError> OpenStep(int dir, const std::string& seg,
                                              const std::string& walked) const;

  UniqueFd root_;
  struct stat root_stat_ {};
};

}  // namespace xov::fetch
