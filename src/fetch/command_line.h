// The fetcher's command line: what to read, where to write, which servers to
// use. Nothing here prints or exits; a bad command line comes back as one
// line saying what is wrong.
#pragma once

#include <map>
#include <string>
#include <variant>
#include <vector>

namespace xov::fetch {

struct FetchOptions {
  std::string selection = "FILES.GET";
  std::string out_dir = ".";
  bool out_dir_given = false;
  // Header text without its final colon -> base URL.
  std::map<std::string, std::string> mirrors;
  int parallel = 4;
  bool dry_run = false;
  std::string index_url;  // non-empty: fetch this one index file instead
  bool help = false;
  bool version = false;
};

struct UsageError {
  std::string message;
};

inline constexpr int MaxParallel = 16;

// `args` are the words after the program name.
std::variant<FetchOptions, UsageError> ParseCommandLine(const std::vector<std::string>& args);

// The text of -h.
std::string HelpText();

// The text of --version: the program's name and version.
std::string VersionText();

}  // namespace xov::fetch
