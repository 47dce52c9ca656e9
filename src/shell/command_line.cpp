// The command line, the usage texts and the base-name check.
#include "shell/command_line.h"

#include <initializer_list>

#include "support/short_name.h"

namespace xov::shell {

namespace {

constexpr std::string_view Eol = "\r\n";

// Ends every line with Eol, the last one too, and an empty view becomes a blank line. A view may
// carry its own CR LF inside, as the help text in Usage does.
std::string JoinLines(std::initializer_list<std::string_view> lines) {
  std::string text;
  for (std::string_view line : lines) {
    text += line;
    text += Eol;
  }
  return text;
}

// The length test comes before the indexing, so an empty parameter is simply no match. "-h", "/H"
// and "-?" match; "-help" does not, being longer than two characters.
bool IsHelpRequest(std::string_view p) {
  if (p == "?") return true;
  return p.size() == 2 && (p[0] == '-' || p[0] == '/') &&
         (p[1] == '?' || p[1] == 'H' || p[1] == 'h');
}

// `s` is the parameter without its "-": host, ":", then a directory that
// holds the first "/". Returns false when it is not such a pair.
bool ParseHostDir(std::string_view s, StartValues& v) {
  // The first colon splits the pair: "host:/pub" has it at 4, which gives "host:" and "/pub". An
  // empty host or an empty directory is refused.
  const size_t colon = s.find(':');
  if (colon == std::string_view::npos || colon == 0 || colon + 1 == s.size()) return false;
  // A slash before the colon would belong to the host, so "a/b:c" is refused, and so is
  // "host:pub", which has no slash at all.
  const size_t slash = s.find('/');
  if (slash == std::string_view::npos || slash < colon) return false;
  // The colon stays on the host, as in the default ServerLine. Both fields are set only after
  // every check, so a refused pair leaves `v` as it was.
  v.ServerLine = std::string(s.substr(0, colon + 1));
  v.BaseDir = std::string(s.substr(colon + 1));
  return true;
}

}  // namespace

EarlyEnd Usage(UsageKind kind) {
  std::string_view what;
  // Stands for the kinds that set no code of their own below.
  int exit_code = 2;
  switch (kind) {
    case UsageKind::Help:
      what =
          " Xov is used to browse the index files for some internet ftp sites such as\r\n"
          " ftp-os2.nmsu.edu";
      exit_code = 0;
      break;
    case UsageKind::BadHostDir:
      what = " Invalid host or directory";
      break;
    case UsageKind::CannotOpen:
      what = " Unable to open input file";
      exit_code = 1;
      break;
    case UsageKind::ParamCount:
      what = " Invalid number of parameters";
      break;
  }
  return {JoinLines({
              "",
              what,
              "",
              " Syntax:",
              "   Xov [file] [-host:directory]",
              "",
              " file",
              "   is the name of the index file to browse. If no filename is given,",
              "   00index.txt is assumed.",
              "",
              " -host:dir",
              "   Host is the name of the FTP server where the index file is from, and dir",
              "   is the directory on the FTP server that corresponds to the root directory",
              "   in the index file.",
              "",
              " Xov will append the selections you make in the program to a file called",
              " files.get in the current directory.",
          }),
          exit_code};
}

std::variant<StartValues, EarlyEnd> ReadCommandLine(const std::vector<std::string>& params) {
  // The long forms every program takes, alone like the short help words.
  if (params.size() == 1 && (IsHelpRequest(params[0]) || params[0] == "--help"))
    return Usage(UsageKind::Help);
  // Must come before the loop, which would take "--version" for a host:directory pair and end with
  // BadHostDir.
  if (params.size() == 1 && params[0] == "--version") return EarlyEnd{VersionText, 0};
  StartValues v;
  if (params.size() > 2) return Usage(UsageKind::ParamCount);
  for (const std::string& p : params) {
    if (!p.empty() && p[0] == '-') {
      // A lone "-" leaves an empty view, which has no colon and is refused.
      if (!ParseHostDir(std::string_view(p).substr(1), v)) return Usage(UsageKind::BadHostDir);
    } else {
      // An empty parameter lands here too and replaces the default name. Of two file names the
      // later one stays.
      v.IndexName = p;
    }
  }
  return v;
}

std::optional<EarlyEnd> CheckBaseName(std::string_view index_name) {
  // Both separators count, whichever comes last. A name that ends in one has an empty base, which
  // passes the check.
  const size_t sep = index_name.find_last_of("/\\");
  const std::string_view base =
      sep == std::string_view::npos ? index_name : index_name.substr(sep + 1);
  // "00index.txt" passes with seven characters before the dot and three after; "index.html" fails
  // on its four.
  if (IsShortName(base)) return std::nullopt;
  return EarlyEnd{JoinLines({
                      "Filenames must conform to the 8.3 naming convention.",
                      "Long directory names are allowed.",
                      "",
                      "This limit will be lifted as soon as a 32-bit compiler",
                      "for OS/2 is released.",
                      "",
                      "",
                  }),
                  2};
}

}  // namespace xov::shell
