// A private directory under /tmp for a benchmark's generated files, removed
// with everything in it when the benchmark ends (unless kept).
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>

namespace xov::bench {

class ScratchDir {
 public:
  explicit ScratchDir(const std::string& tag, bool keep = false) : keep_(keep) {
    std::string tmpl = "/tmp/xov_" + tag + ".XXXXXX";
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("cannot create a directory under /tmp");
    path_ = tmpl;
  }
  ~ScratchDir() {
    std::error_code ignored;
    if (!keep_) std::filesystem::remove_all(path_, ignored);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::string& Path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
  bool keep_;
};

}  // namespace xov::bench
