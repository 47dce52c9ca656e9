// Turns the entries of FILES.GET into downloads: each entry's URL and local
// path, each refused or server-less entry as a problem to report, each path
// listed twice fetched once.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "fetch/selection_reader.h"

namespace xov::fetch {

struct Job {
  std::string url;
  std::string local;  // below the output directory
};

enum class ProblemKind { Refused, NoServer, Unread };

struct Problem {
  ProblemKind kind;
  std::string text;  // one line for the summary
};

struct Plan {
  std::vector<Job> jobs;
  std::vector<Problem> problems;
  std::vector<std::string> notes;  // said, but no fault
};

inline constexpr const char* UnspecifiedServer = "Unspecified FTP server";

// `mirrors`: header text without its colon -> base URL.
Plan MakePlan(const Selection& selection, const std::map<std::string, std::string>& mirrors);
// The same, giving back each entry's memory as it goes.
Plan MakePlan(Selection&& selection, const std::map<std::string, std::string>& mirrors);

// The same, a part of FILES.GET at a time (parts in the file's order), so
// the file's text need not be held whole.
class Planner {
 public:
  explicit Planner(const std::map<std::string, std::string>& mirrors);
  // Room for about this many entries at once.
  void Reserve(size_t entries);
  void Add(Selection&& part);
  // The plan of every part added; once only.
  Plan Finish();

 private:
  const std::map<std::string, std::string>& mirrors_;
  Plan plan_;
  std::vector<Problem> unread_;
  size_t entry_count_ = 0;
  bool unspecified_hint_ = false;
  std::set<std::string> hosts_hinted_;
  std::vector<std::pair<size_t, std::string>> notes_;  // by the entry that gave them
  std::vector<std::string> headers_;                   // the servers named, once each
  std::map<std::string, uint32_t> header_index_;
  uint32_t last_header_ = 0;
  std::vector<uint32_t> servers_;  // each job's, in headers_
  std::vector<size_t> entries_;    // each job's entry
};

}  // namespace xov::fetch
