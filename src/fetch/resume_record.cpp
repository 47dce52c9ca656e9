// The record is a few "key value" lines; anything else in it makes it no
// record, so the kept bytes are fetched again rather than trusted.
#include "fetch/resume_record.h"

#include <charconv>
#include <cstdio>
#include <string_view>

#include "fetch/url_text.h"

namespace xov::fetch {

namespace {

// FormatRecord and ParseRecord are the two directions of one text form that must open with this
// line, and DecideResume weighs a parsed record against the current request and the server's
// present validator. Since the record holds the URL masked, the comparison masks the current one
// too. The download and its record share one hash of the name, so both are found again from the
// name alone.
constexpr std::string_view Magic = "xov-get resume 1";

// FNV-1a: only to spread names, the record says whose bytes they are.
std::string NameHash(const std::string& name) {
  uint64_t h = 14695981039346656037ull;
  for (unsigned char c : name) {
    h ^= c;
    h *= 1099511628211ull;
  }
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
  return hex;
}

bool HasLineBreak(const std::string& s) {
  // Read as unsigned, bytes from 128 up cannot turn negative and pass for control bytes.
  for (unsigned char c : s)
    if (c < 32 || c == 127) return true;
  return false;
}

bool ReadNumber(std::string_view text, int64_t& out) {
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  // Parsing stops at the first byte that is no digit, so "12x" yields 12 but leaves the pointer
  // short of the end and is refused; overflow sets the error code.
  return ec == std::errc() && ptr == text.data() + text.size();
}

}  // namespace

bool Validator::Known() const {
  return size >= 0 && (!etag.empty() || !last_modified.empty() || mtime >= 0);
}

std::string TempName(const std::string& name) {
  return ".xov-get\\" + NameHash(name) + ".part";
}

std::string RecordName(const std::string& name) {
  return ".xov-get\\" + NameHash(name) + ".info";
}

std::string FormatRecord(const ResumeRecord& r) {
  const Validator& v = r.validator;
  std::string out(Magic);
  out += "\npick " + r.pick + "\nurl " + WithoutPassword(r.url) + "\n";
  // A line break inside the value would start a new line that ParseRecord refuses or takes for
  // another key.
  if (!v.etag.empty() && !HasLineBreak(v.etag)) out += "etag " + v.etag + "\n";
  if (!v.last_modified.empty() && !HasLineBreak(v.last_modified))
    out += "modified " + v.last_modified + "\n";
  if (v.mtime >= 0) out += "mdtm " + std::to_string(v.mtime) + "\n";
  if (v.size >= 0) out += "size " + std::to_string(v.size) + "\n";
  return out;
}

std::optional<ResumeRecord> ParseRecord(const std::string& text) {
  ResumeRecord r;
  bool first = true;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t eol = text.find('\n', pos);
    if (eol == std::string::npos) return std::nullopt;  // cut short
    std::string_view line(text.data() + pos, eol - pos);
    pos = eol + 1;
    if (first) {
      if (line != Magic) return std::nullopt;
      first = false;
      continue;
    }
    size_t space = line.find(' ');
    if (space == std::string_view::npos) return std::nullopt;
    // Only the first space divides, so "pick a b.txt" gives the value "a b.txt". A repeated key
    // overwrites the earlier value.
    std::string_view key = line.substr(0, space), value = line.substr(space + 1);
    if (key == "pick") {
      r.pick = value;
    } else if (key == "url") {
      r.url = value;
    } else if (key == "etag") {
      r.validator.etag = value;
    } else if (key == "modified") {
      r.validator.last_modified = value;
    } else if (key == "mdtm") {
      if (!ReadNumber(value, r.validator.mtime)) return std::nullopt;
    } else if (key == "size") {
      if (!ReadNumber(value, r.validator.size)) return std::nullopt;
    } else {
      return std::nullopt;
    }
  }
  // Empty text never enters the loop and is caught here by `first`.
  if (first || r.pick.empty() || r.url.empty()) return std::nullopt;
  return r;
}

ResumeStep DecideResume(const std::optional<ResumeRecord>& record, const std::string& pick,
                        const std::string& url, int64_t kept, const Validator& server) {
  if (!record || record->pick != pick || record->url != WithoutPassword(url))
    return ResumeStep::Restart;
  if (!server.Known() || record->validator != server) return ResumeStep::Restart;
  // Tested before the zero check, so an empty file with nothing kept is Complete. For a size of
  // 100, keeping 100 is Complete, 40 Continue, and 0 or 120 Restart.
  if (kept == server.size) return ResumeStep::Complete;
  if (kept <= 0 || kept > server.size) return ResumeStep::Restart;
  return ResumeStep::Continue;
}

}  // namespace xov::fetch
