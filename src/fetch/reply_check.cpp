// Parsing of the few header values the checks need, strictly: anything
// unexpected counts as a fault.
#include "fetch/reply_check.h"

#include <cctype>
#include <charconv>
#include <string_view>

namespace xov::fetch {

bool StartsNoCase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
  return true;
}

namespace {

// A decimal number at the start of `s`, which is advanced past it.
bool TakeNumber(std::string_view& s, int64_t& out) {
  // from_chars skips no blanks, takes no plus sign and reports a number too large for int64_t. On
  // failure `s` is not advanced.
  auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  if (ec != std::errc() || ptr == s.data()) return false;
  s.remove_prefix(static_cast<size_t>(ptr - s.data()));
  return true;
}

bool TakeChar(std::string_view& s, char c) {
  if (s.empty() || s[0] != c) return false;
  s.remove_prefix(1);
  return true;
}

}  // namespace

bool StatusBringsFile(long status) {
  return status == 200 || status == 206;
}

std::string PartialReplyFault(const std::string& content_range, int64_t content_length,
                              int64_t offset, int64_t total) {
  std::string_view s = content_range;
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  std::string said = "a partial reply (Content-Range \"" + content_range + "\")";
  if (!StartsNoCase(s, "bytes ")) return said + " names no byte range";
  s.remove_prefix(6);
  while (!s.empty() && s[0] == ' ') s.remove_prefix(1);
  int64_t first = 0, last = 0, size = 0;
  // Each step takes its piece from the front of what the last one left, so "100-199/200" gives
  // 100, 199 and 200. An unknown size written as "*" fails, as does text after the size.
  if (!TakeNumber(s, first) || !TakeChar(s, '-') || !TakeNumber(s, last) || !TakeChar(s, '/') ||
      !TakeNumber(s, size) || !s.empty() || last < first)
    return said + " names no byte range";
  if (first != offset) return said + " does not start at byte " + std::to_string(offset);
  if (size != total) return said + " is of a file of another size than " + std::to_string(total);
  // Positions count from 0 and `last` is included, so a file of 200 bytes ends at 199.
  if (last + 1 != size) return said + " does not go to the file's end";
  // A negative length means none was given and is not compared. Bytes 100 to 199 need a length of
  // 100.
  if (content_length >= 0 && content_length != last - first + 1)
    return said + " does not match its length of " + std::to_string(content_length);
  return "";
}

std::string RedirectFault(const std::string& from, const std::string& location) {
  if (!StartsNoCase(from, "https://")) return "";
  std::string_view loc = location;
  size_t colon = loc.find(':');
  size_t slash = loc.find('/');
  // A colon after the first slash belongs to the path or port, as in "/a:b" or "//host:80/x". Such
  // a location names no scheme and so stays on https.
  bool has_scheme =
      colon != std::string_view::npos && (slash == std::string_view::npos || colon < slash);
  if (!has_scheme || StartsNoCase(loc, "https:")) return "";
  return "refused a redirect from https:// to " + std::string(loc.substr(0, colon)) +
         "://, which would bring the file unencrypted";
}

}  // namespace xov::fetch
