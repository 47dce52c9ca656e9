// A file with given bytes for one test, removed afterwards.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace xov::index::testing {

// Creates a uniquely named file in the system's temporary directory, fills it with the given bytes
// and deletes it in the destructor; copying is disabled so that two objects never remove the same
// path.
class TempIndex {
 public:
  explicit TempIndex(const std::string& bytes) {
    std::string pattern = (std::filesystem::temp_directory_path() / "xov-index-XXXXXX").string();
    int fd = ::mkstemp(pattern.data());
    if (fd < 0) {
      ADD_FAILURE() << "mkstemp failed";
      return;
    }
    path_ = pattern;
    size_t done = 0;
    // write may take fewer bytes than asked, so the loop resumes at done until the whole string is
    // out.
    while (done < bytes.size()) {
      ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
      if (n <= 0) {
        ADD_FAILURE() << "write failed";
        break;
      }
      done += static_cast<size_t>(n);
    }
    ::close(fd);
  }
  ~TempIndex() { std::remove(path_.c_str()); }
  TempIndex(const TempIndex&) = delete;
  TempIndex& operator=(const TempIndex&) = delete;

  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace xov::index::testing
