// For --index: where the index file goes and the xov command that browses
// it with the host and base directory its URL names.
#pragma once

#include <string>
#include <variant>

namespace xov::fetch {

struct IndexTarget {
  std::string local;        // the URL's last segment, decoded
  std::string xov_command;  // a shell line
  // The xov-get line that fetches the picks made in it, when a plain
  // xov-get would not reach the same server (anything but ftp:// on port
  // 21 without a user); else empty.
  std::string fetch_command;
};

struct IndexUrlError {
  std::string message;
};

// `out_dir` empty: the index lands in the current directory.
// ftp://ftp.example.org/pub/os2/00index.txt gives 00index.txt and
// "xov 00index.txt -ftp.example.org:/pub/os2".
std::variant<IndexTarget, IndexUrlError> IndexTargetFor(const std::string& url,
                                                        const std::string& out_dir);

// A word as a POSIX shell reads it back unchanged.
std::string ShellWord(const std::string& word);

}  // namespace xov::fetch
