// Splits an index URL into host, base directory and file name.
#include "fetch/index_command.h"

#include <algorithm>
#include <cctype>

#include "fetch/safe_path.h"
#include "fetch/url_text.h"
#include "support/short_name.h"

namespace xov::fetch {

namespace {

// Turns an index URL into a local file name and a shell command naming the host and directory it
// came from. The URL is cut into authority and path first and percent-decoded only afterwards,
// part by part, so that an encoded slash cannot shift the cuts. The name must then pass LocalPath,
// and both words of the command go through ShellWord.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// Decodes once, from left to right: "%20" gives 2 * 16 + 0 = 32, a blank. A "%" without two hex
// digits after it stays as it is, as in "50%" or "%zz".
std::string Decoded(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    int hi, lo;
    if (s[i] == '%' && i + 2 < s.size() && (hi = HexValue(s[i + 1])) >= 0 &&
        (lo = HexValue(s[i + 2])) >= 0) {
      out += static_cast<char>(hi * 16 + lo);
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

// xov browses only an index whose own name is 8.3 (a stem of at most
// eight characters, a dot and at most three more); a longer name gets the
// stem's first eight and the last extension's first three.
std::string ShortName(const std::string& name) {
  if (IsShortName(name)) return name;
  const size_t dot = name.find('.');
  if (dot == std::string::npos) return name.substr(0, 8);
  return name.substr(0, std::min<size_t>(dot, 8)) + "." + name.substr(name.rfind('.') + 1, 3);
}

}  // namespace

std::string ShellWord(const std::string& word) {
  // An empty word needs quotes too, or the shell would drop it.
  bool plain = !word.empty();
  for (unsigned char c : word)
    if (!std::isalnum(c) &&
        std::string_view("._/:@%+=,-").find(static_cast<char>(c)) == std::string_view::npos)
      plain = false;
  if (plain) return word;
  std::string out = "'";
  // No escape works inside single quotes, so each one closes the quotes, adds an escaped quote and
  // opens them again: it's becomes 'it'\''s'.
  for (char c : word) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

std::variant<IndexTarget, IndexUrlError> IndexTargetFor(const std::string& url,
                                                        const std::string& out_dir) {
  size_t scheme_end = url.find("://");
  if (scheme_end == std::string::npos) return IndexUrlError{"not a URL: " + WithoutPassword(url)};
  std::string rest = url.substr(scheme_end + 3);
  size_t cut = rest.find_first_of("?#");
  if (cut != std::string::npos) rest.resize(cut);
  size_t slash = rest.find('/');
  if (slash == std::string::npos)
    return IndexUrlError{"the URL names no file: " + WithoutPassword(url)};
  std::string authority = rest.substr(0, slash);
  std::string path = rest.substr(slash);  // decoded per part: %2F is no separator
  bool user = false;
  if (size_t at = authority.rfind('@'); at != std::string::npos) {
    authority.erase(0, at + 1);
    user = true;
  }
  std::string host = authority;
  if (!host.empty() && host[0] == '[') {
    host = host.substr(0, host.find(']') + 1);
  } else if (size_t colon = host.find(':'); colon != std::string::npos) {
    host.resize(colon);
  }
  if (host.empty()) return IndexUrlError{"the URL names no host: " + WithoutPassword(url)};
  size_t last = path.rfind('/');
  std::string name = Decoded(path.substr(last + 1));
  auto checked = LocalPath(name);
  if (name.find('/') != std::string::npos || std::holds_alternative<PathRefusal>(checked))
    return IndexUrlError{"the URL's last segment is no file name: " + WithoutPassword(url)};
  std::string base = Decoded(path.substr(0, last));
  if (base.empty()) base.push_back('/');  // xov's directory always holds a "/"
  const std::string dir_shown = out_dir.empty() ? std::string() : out_dir + "/";
  const std::string short_name = ShortName(name);
  std::string host_dir = "-";
  host_dir.append(host).append(":").append(base);
  std::string command;
  // The link lies beside the index, so its target is the bare name; it
  // never replaces a file already there.
  if (short_name != name)
    command.append("ln -s ")
        .append(ShellWord(name))
        .append(" ")
        .append(ShellWord(dir_shown + short_name))
        .append(" && ");
  command.append("xov ")
      .append(ShellWord(dir_shown + short_name))
      .append(" ")
      .append(ShellWord(host_dir));
  // xov's picks name the host only: xov-get takes ftp://HOST unless told.
  std::string fetch;
  std::string scheme = url.substr(0, scheme_end);
  if (scheme != "ftp" || user || (authority != host && authority != host + ":21")) {
    std::string server = WithoutPassword(url.substr(0, scheme_end + 3 + rest.find('/')));
    fetch = "xov-get -m " + ShellWord(host + "=" + server);
  }
  return IndexTarget{name, command, fetch};
}

}  // namespace xov::fetch
