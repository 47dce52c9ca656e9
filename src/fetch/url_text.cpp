// URL checks, joining and masking: text only, no transfer library.
#include "fetch/url_text.h"

#include <cctype>
#include <cstdio>
#include <string_view>

namespace xov::fetch {

namespace {

// "%", "?" and "#" are not in the list, so a file name holding them cannot form an escape, a query
// or a fragment.
bool KeptRaw(unsigned char c) {
  // ";" stays encoded: curl reads ";type=" in an FTP URL.
  return std::isalnum(c) ||
         std::string_view("/-._~!$&'()*+,=:@").find(static_cast<char>(c)) != std::string_view::npos;
}

// Where the host part (after "://") begins, or npos.
size_t AuthorityStart(const std::string& url) {
  size_t at = url.find("://");
  return at == std::string::npos ? at : at + 3;
}

}  // namespace

bool IsServerUrl(const std::string& url) {
  for (unsigned char c : url)
    if (c <= ' ' || c == 127) return false;
  for (std::string_view scheme : {"ftp://", "http://", "https://"}) {
    if (url.compare(0, scheme.size(), scheme) == 0) {
      size_t host = scheme.size();
      if (size_t at = url.find_first_of("@/?#", host); at != url.npos && url[at] == '@')
        host = at + 1;
      return host < url.size() && url.find_first_of("/:?#", host) != host;
    }
  }
  return false;
}

bool IsBaseUrl(const std::string& url) {
  return IsServerUrl(url) && url.find_first_of("?#") == std::string::npos;
}

std::string JoinUrl(const std::string& base, const std::string& local) {
  std::string url = base;
  while (!url.empty() && url.back() == '/') url.pop_back();
  url += '/';
  for (unsigned char c : local) {
    if (KeptRaw(c)) {
      url += static_cast<char>(c);
    } else {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", c);
      url += hex;
    }
  }
  return url;
}

std::string WithoutPassword(const std::string& url) {
  size_t start = AuthorityStart(url);
  if (start == std::string::npos) return url;
  size_t end = url.find_first_of("/?#", start);
  if (end == std::string::npos) end = url.size();
  size_t at = url.rfind('@', end);
  if (at == std::string::npos || at < start) return url;
  size_t colon = url.find(':', start);
  if (colon == std::string::npos || colon > at) return url;
  return url.substr(0, colon + 1) + "***" + url.substr(at);
}

}  // namespace xov::fetch
