// The checks of an HTTP reply's head before its body is trusted: whether its
// status brings the file, whether a partial reply continues the kept bytes
// exactly, whether a redirect keeps the transfer encrypted. Text only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace xov::fetch {

// Whether `s` starts with `prefix` (given in lowercase), case aside: header
// names and URL schemes compare so.
bool StartsNoCase(std::string_view s, std::string_view prefix);

// Only 200 (the file) and 206 (its rest) bring the file.
bool StatusBringsFile(long status);

// A 206's Content-Range and Content-Length (-1 when absent) against a
// request for everything from `offset` of a file of `total` bytes: empty
// when it continues exactly there to the end, else why not.
std::string PartialReplyFault(const std::string& content_range, int64_t content_length,
                              int64_t offset, int64_t total);

// A redirect from `from` to `location` (absolute or relative): empty when
// allowed, else why it is refused (leaving https:// for anything else).
std::string RedirectFault(const std::string& from, const std::string& location);

}  // namespace xov::fetch
