// Turns the entries of FILES.GET into downloads: each entry's URL and local
// path, each refused or server-less entry as a problem to report, each path
// listed twice fetched once.
#pragma once

#include <map>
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

}  // namespace xov::fetch
