// Planning: which server and URL each entry gets, and which it cannot have.
#include "fetch/planner.h"

#include <algorithm>
#include <cctype>
#include <set>
#include <variant>

#include "fetch/safe_path.h"
#include "fetch/url_text.h"

namespace xov::fetch {

namespace {

// A header that can stand for ftp://HEADER.
bool PlainHost(const std::string& server) {
  if (server.empty()) return false;
  for (unsigned char c : server)
    if (!std::isalnum(c) && c != '.' && c != '-' && c != '_' && c != ':' && c != '[' && c != ']')
      return false;
  return true;
}

std::string Quoted(const std::string& s) {
  return "\"" + s + "\"";
}

}  // namespace

Plan MakePlan(const Selection& selection, const std::map<std::string, std::string>& mirrors) {
  Plan plan;
  std::map<std::string, std::string> taken;  // local path -> server it comes from
  bool unspecified_hint = false;
  std::set<std::string> hosts_hinted;
  for (const UnreadLine& u : selection.unread)
    plan.problems.push_back(
        {ProblemKind::Unread, "not read: line " + std::to_string(u.line) +
                                  " is neither a header nor an entry: " + Quoted(u.text)});
  for (const SelectionEntry& e : selection.entries) {
    std::string where = e.path + " (line " + std::to_string(e.line) + ")";
    auto local = LocalPath(e.path);
    if (auto* r = std::get_if<PathRefusal>(&local)) {
      plan.problems.push_back({ProblemKind::Refused, "refused: " + where + ": " + r->reason});
      continue;
    }
    if (!e.server) {
      plan.problems.push_back(
          {ProblemKind::NoServer, "not fetched: " + where + ": listed before any server header"});
      continue;
    }
    const std::string& server = *e.server;
    std::string base;
    if (auto m = mirrors.find(server); m != mirrors.end()) {
      base = m->second;
    } else if (server == UnspecifiedServer) {
      plan.problems.push_back(
          {ProblemKind::NoServer, "not fetched: " + where + ": its server is not named"});
      unspecified_hint = true;
      continue;
    } else if (PlainHost(server)) {
      base = "ftp://" + server;
    } else {
      plan.problems.push_back({ProblemKind::NoServer, "not fetched: " + where + ": " +
                                                          Quoted(server) + " is no host name"});
      if (hosts_hinted.insert(server).second)
        plan.notes.push_back("give its server with -m " + Quoted(server + "=URL"));
      continue;
    }
    const std::string& rel = std::get<std::string>(local);
    auto [it, fresh] = taken.emplace(rel, server);
    if (!fresh) {
      if (it->second != server)
        plan.notes.push_back(rel + " is listed under " + it->second + " and " + server +
                             ": fetched from " + it->second + " only");
      continue;
    }
    plan.jobs.push_back({JoinUrl(base, rel), rel});
  }
  if (unspecified_hint)
    plan.notes.push_back(
        "give the server of the entries under \"Unspecified FTP server:\" with "
        "-m \"Unspecified FTP server=URL\"");
  return plan;
}

}  // namespace xov::fetch
