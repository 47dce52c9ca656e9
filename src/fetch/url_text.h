// URLs as text: which ones the fetcher takes, an entry's path joined to its
// server's URL, and a URL as it may be shown (its password masked).
#pragma once

#include <string>

namespace xov::fetch {

// ftp://, http:// or https:// and a host, with no blank or control byte.
bool IsServerUrl(const std::string& url);

// A server URL an entry's path can follow: no "?" nor "#", which would make
// the path a query or a fragment.
bool IsBaseUrl(const std::string& url);

// `base` (no trailing "/" kept) then "/" and `local`, every byte outside the
// characters a URL path may hold raw written as %XX.
std::string JoinUrl(const std::string& base, const std::string& local);

// `url` with the password of its user part, if any, as "***".
std::string WithoutPassword(const std::string& url);

}  // namespace xov::fetch
