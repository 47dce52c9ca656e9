// A fresh directory per test (or one per suite), removed with everything in
// it afterwards, a file of given bytes for one test, and whole-file helpers
// for fixtures.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "support/scratch_dir.h"

namespace xov::test_support {

// One scratch directory per test (or per suite, below).
class TempDir : public ScratchDir {
 public:
  TempDir() : ScratchDir("test") {}
};

// A suite whose tests share one directory, for files too costly to write
// for each test: the suite's SetUpTestSuite makes it with MakeSuiteDir and
// writes them there; it goes after the suite's last test.
template <class Suite>
class WithSuiteDir : public testing::Test {
 protected:
  static TempDir& MakeSuiteDir() {
    dir_ = std::make_unique<TempDir>();
    return *dir_;
  }
  static void TearDownTestSuite() { dir_.reset(); }
  static inline std::unique_ptr<TempDir> dir_;
};

// The file's bytes, or nothing when it does not exist or is no regular file.
inline std::optional<std::string> ReadWhole(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteWhole(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) ADD_FAILURE() << "cannot write " << path;
}

// A file holding `bytes` for one test, in a directory of its own.
class TempFile {
 public:
  explicit TempFile(std::string_view bytes) : path_(dir_.File("file")) { WriteWhole(path_, bytes); }

  const std::string& Path() const { return path_; }

 private:
  TempDir dir_;
  std::string path_;
};

}  // namespace xov::test_support
