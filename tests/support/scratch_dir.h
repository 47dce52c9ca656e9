// A private scratch directory under the system's temporary directory,
// removed with everything in it when it goes (unless kept). Free of any
// test framework, so the benchmarks use it as the tests do.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace xov::test_support {

class ScratchDir {
 public:
  explicit ScratchDir(std::string_view tag, bool keep = false) : keep_(keep) {
    std::string pattern =
        (std::filesystem::temp_directory_path() / ("xov_" + std::string(tag) + ".XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr)
      throw std::runtime_error("cannot create a directory under " +
                               std::filesystem::temp_directory_path().string());
    path_ = pattern;
  }
  ~ScratchDir() {
    if (keep_) return;
    std::error_code ignored;
    // A test may have left a directory without rights where a file was.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::string& Path() const { return path_; }
  std::string File(std::string_view name) const { return path_ + "/" + std::string(name); }

 private:
  std::string path_;
  bool keep_;
};

}  // namespace xov::test_support
