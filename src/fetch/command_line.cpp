// Reads the fetcher's parameters into options, refusing anything unclear.
#include "fetch/command_line.h"

#include <charconv>

#include "fetch/url_text.h"

namespace xov::fetch {

namespace {

// The whole text must be a number: from_chars stops at the first character it can't use, so "4x"
// leaves ptr short of end and fails, and an empty text or a leading "+" or blank gives an error
// code. For "4x" value has already become 4, so a caller must not use it after false.
bool ParseCount(const std::string& text, int& value) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  return ec == std::errc() && ptr == end;
}

}  // namespace

// Reads the arguments once, left to right, and returns the first error met. Rules that join
// several options wait until the loop is over, so the order of the options doesn't matter to them.
std::variant<FetchOptions, UsageError> ParseCommandLine(const std::vector<std::string>& args) {
  FetchOptions o;
  bool selection_given = false;
  bool selection_options = false;  // -m, -j or -n: meaningless with --index
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Takes the next argument whatever it looks like, so "-o -n" names a directory "-n". Moving i
    // on keeps the loop from reading the value again as an option.
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size()) return false;
      out = args[++i];
      return true;
    };
    std::string v;
    if (a == "-h" || a == "--help") {
      // Nothing after this option is looked at, but a mistake before it has already been returned
      // as an error.
      o.help = true;
      return o;
    } else if (a == "--version") {
      o.version = true;
      return o;
    } else if (a == "-o") {
      if (!value(v) || v.empty()) return UsageError{"-o needs a directory"};
      o.out_dir = v;
      o.out_dir_given = true;
    } else if (a == "-m") {
      if (!value(v)) return UsageError{"-m needs SERVER=URL"};
      size_t eq = v.find('=');
      if (eq == std::string::npos || eq == 0)
        return UsageError{"-m needs SERVER=URL, not \"" + WithoutPassword(v) + "\""};
      std::string url = v.substr(eq + 1);
      if (!IsServerUrl(url))
        return UsageError{"-m " + WithoutPassword(v.substr(0, eq)) +
                          ": the URL must start with ftp://, http:// or https:// and a host, "
                          "with no blank or control character"};
      if (!IsBaseUrl(url))
        return UsageError{"-m " + WithoutPassword(v.substr(0, eq)) +
                          ": the URL can hold no \"?\" nor \"#\": each entry's path follows it"};
      // A later -m for the same server replaces the earlier one.
      o.mirrors[v.substr(0, eq)] = url;
      selection_options = true;
    } else if (a == "-j") {
      // The message and HelpText spell the limit out as 16, so a change of MaxParallel has to
      // reach both.
      if (!value(v) || !ParseCount(v, o.parallel) || o.parallel < 1 || o.parallel > MaxParallel)
        return UsageError{"-j needs a number from 1 to 16"};
      selection_options = true;
    } else if (a == "-n") {
      o.dry_run = true;
      selection_options = true;
    } else if (a == "--index") {
      if (!value(v)) return UsageError{"--index needs a URL"};
      if (!IsServerUrl(v))
        return UsageError{
            "--index: the URL must start with ftp://, http:// or https:// and a host, "
            "with no blank or control character"};
      o.index_url = v;
    } else if (a.size() > 1 && a[0] == '-') {
      // A lone "-" doesn't come here; it is taken as the selection file's name. Values can't be
      // joined to their option, so "-j4" ends here.
      return UsageError{"unknown option " + a};
    } else {
      if (selection_given) return UsageError{"only one selection file can be given"};
      o.selection = a;
      selection_given = true;
    }
  }
  if (!o.index_url.empty()) {
    // The flag is needed because the values alone can't tell: "-j 4" leaves the same number as the
    // default.
    if (selection_given || selection_options)
      return UsageError{"--index takes only -o beside its URL"};
    size_t slash = o.index_url.find('/', o.index_url.find("://") + 3);
    if (slash == std::string::npos || o.index_url.back() == '/')
      return UsageError{"--index: the URL must end in the index file's name"};
  }
  return o;
}

// The limits and defaults here are plain text, not taken from FetchOptions, and must be kept in
// step by hand.
std::string HelpText() {
  return "Usage: xov-get [-o DIR] [-m SERVER=URL]... [-j N] [-n] [FILES.GET]\n"
         "       xov-get --index URL [-o DIR]\n"
         "       xov-get -h | --version\n"
         "\n"
         "Fetches the files picked in Xov, as listed in FILES.GET (the one in the\n"
         "current directory when none is given), keeping their paths below DIR.\n"
         "\n"
         "  -o DIR          where the files go (default: the current directory)\n"
         "  -m SERVER=URL   fetch the entries under the header SERVER: from URL\n"
         "                  (ftp://, http:// or https://, host, port, directory);\n"
         "                  without it the entries under HOST: come from ftp://HOST,\n"
         "                  and those under \"Unspecified FTP server:\" are not fetched\n"
         "  -j N            downloads at once, 1 to 16 (default 4)\n"
         "  -n              dry run: print each URL and local path, fetch nothing\n"
         "  --index URL     fetch one index file into DIR and print the xov command\n"
         "                  that browses it (and the -m its picks need)\n"
         "  -h              this text\n"
         "  --version       the program's name and version\n"
         "\n"
         "Files arrive under a temporary name and get their own when complete; a\n"
         "later run continues one only while the server's file is unchanged (same\n"
         "size and ETag, Last-Modified or MDTM), else fetches it again, and skips\n"
         "files already there.\n"
         "Exit status: 0 all fetched or already here, 1 some failed or were refused,\n"
         "2 bad command line or unreadable FILES.GET, 129/130/143 interrupted.\n";
}

std::string VersionText() {
  return std::string("xov-get ") + XOV_VERSION + "\n";
}

}  // namespace xov::fetch
