// How an unfinished download is kept between runs: the temporary name it
// lives under (one no pick can have), the record beside it naming the pick,
// its source and the server's validator, and the rule that decides whether
// the bytes kept may be continued.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace xov::fetch {

// What identifies one version of the server's file: HTTP's strong ETag or
// Last-Modified, FTP's MDTM, and its size.
struct Validator {
  std::string etag;           // strong only, quotes kept
  std::string last_modified;  // the header's text
  int64_t mtime = -1;         // FTP MDTM, seconds since 1970
  int64_t size = -1;

  // Something to compare besides the size.
  bool Known() const;
  bool operator==(const Validator&) const = default;
};

struct ResumeRecord {
  std::string pick;  // the local path below the output directory
  std::string url;   // its source, the password masked
  Validator validator;
};

// The download's temporary file and its record in the file's directory.
// Both hold a backslash, which no pick's path may, and are short, so they
// fit beside a final name of any legal length.
std::string TempName(const std::string& name);
std::string RecordName(const std::string& name);

std::string FormatRecord(const ResumeRecord& r);
// Nothing when the text is no record this program wrote.
std::optional<ResumeRecord> ParseRecord(const std::string& text);

enum class ResumeStep {
  Restart,   // drop the kept bytes, fetch from the start
  Complete,  // the kept bytes are the whole file: give them the name
  Continue,  // fetch the rest from the kept size
};

// `record` as read beside the kept bytes (none when missing or unreadable),
// `kept` their size, `server` the validator the server gives now.
ResumeStep DecideResume(const std::optional<ResumeRecord>& record, const std::string& pick,
                        const std::string& url, int64_t kept, const Validator& server);

}  // namespace xov::fetch
