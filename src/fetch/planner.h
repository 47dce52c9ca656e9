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

// Where jobs come from: a server's base URL that each job's path is joined
// to, or one file's own URL.
struct Source {
  std::string url;
  bool whole = false;  // `url` is the file's itself
};

// A URL is made only when asked for, so a long pick list keeps one path a
// pick, not two texts.
struct Job {
  std::string local;    // below the output directory
  uint32_t source = 0;  // in Plan::sources
};

enum class ProblemKind { Refused, NoServer, Unread };

struct Problem {
  ProblemKind kind;
  std::string text;  // one line for the summary
};

struct Plan {
  std::vector<Job> jobs;
  std::vector<Source> sources;
  std::vector<Problem> problems;
  std::vector<std::string> notes;  // said, but no fault

  // The URL `job` fetches.
  std::string Url(const Job& job) const;
  // A job fetching `url` itself into `local`.
  void AddFile(std::string url, std::string local);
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
  std::vector<std::string> headers_;  // the servers named, once each, as plan_.sources
  std::map<std::string, uint32_t> header_index_;
  uint32_t last_header_ = 0;
  std::vector<size_t> entries_;  // each job's entry
};

}  // namespace xov::fetch
