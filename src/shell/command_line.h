// The command line: start-up values from the parameters, the usage texts and
// the 8.3 check of the index file's base name. Nothing here prints or exits;
// an early end comes back as the text to print and the exit code to use.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace xov::shell {

struct StartValues {
  std::string IndexName = "00index.txt";
  std::string ServerLine = "Unspecified FTP server:";
  std::string BaseDir;
};

// A run that stops before the browser: `text` goes to standard output as it
// is (every line already ends with CR LF), then the process ends.
struct EarlyEnd {
  std::string text;
  int exit_code;
};

// Why the usage text is shown.
enum class UsageKind {
  Help,        // asked for
  BadHostDir,  // a parameter after "-" is no host:directory pair
  CannotOpen,  // the index file cannot be opened
  ParamCount,  // more than two parameters
};

// The text of --version: the program's name and version.
inline constexpr const char* VersionText = "Xov v0.9\r\n";

// `params` are the words the shell handed over, without the program name.
// Help request, parameter count and each parameter in turn; the first fault
// met decides the early end.
std::variant<StartValues, EarlyEnd> ReadCommandLine(const std::vector<std::string>& params);

// The usage text of `kind` with its exit code: 0 for help, 1 when the index
// cannot be opened, 2 for a bad host:directory or parameter count.
EarlyEnd Usage(UsageKind kind);

// The base name (after the last "/" or "\") must be an 8.3 name; otherwise
// the seven-line message, exit code 2.
std::optional<EarlyEnd> CheckBaseName(std::string_view index_name);

}  // namespace xov::shell
