// Planning: which server and URL each entry gets, and which it cannot have.
#include "fetch/planner.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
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

// Memory goes with the picks: no map of every path, the duplicates are
// found by sorting the jobs' positions by path.
Plan MakePlan(const Selection& selection, const std::map<std::string, std::string>& mirrors) {
  return MakePlan(Selection(selection), mirrors);
}

Plan MakePlan(Selection&& selection, const std::map<std::string, std::string>& mirrors) {
  Plan plan;
  bool unspecified_hint = false;
  std::set<std::string> hosts_hinted;
  std::vector<std::pair<size_t, std::string>> notes;  // by the entry that gave them
  std::vector<std::string> headers;                   // the servers named, once each
  std::map<std::string, uint32_t> header_index;
  uint32_t last_header = 0;
  std::vector<uint32_t> servers;  // each job's, in headers
  std::vector<size_t> entries;    // each job's entry
  plan.jobs.reserve(selection.entries.size());
  for (const UnreadLine& u : selection.unread)
    plan.problems.push_back(
        {ProblemKind::Unread, "not read: line " + std::to_string(u.line) +
                                  " is neither a header nor an entry: " + Quoted(u.text)});
  for (size_t i = 0; i < selection.entries.size(); ++i) {
    SelectionEntry& e = selection.entries[i];
    std::string where = e.path + " (line " + std::to_string(e.line) + ")";
    auto local = LocalPath(e.path);
    std::string().swap(e.path);  // read: its memory serves the jobs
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
        notes.emplace_back(i, "give its server with -m " + Quoted(server + "=URL"));
      continue;
    }
    std::string& rel = std::get<std::string>(local);
    plan.jobs.push_back({JoinUrl(base, rel), std::move(rel)});
    if (headers.empty() || headers[last_header] != server) {
      auto [at, fresh] = header_index.emplace(server, static_cast<uint32_t>(headers.size()));
      if (fresh) headers.push_back(server);
      last_header = at->second;
    }
    servers.push_back(last_header);
    entries.push_back(i);
  }
  std::vector<SelectionEntry>().swap(selection.entries);
  // A path listed again is fetched once, from where it was first listed.
  std::vector<size_t> order(plan.jobs.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return plan.jobs[a].local < plan.jobs[b].local; });
  std::vector<bool> dropped(plan.jobs.size(), false);
  for (size_t k = 1; k < order.size(); ++k) {
    size_t first = order[k - 1], again = order[k];
    if (plan.jobs[first].local != plan.jobs[again].local) continue;
    order[k] = first;  // the group's first stays the one to compare with
    dropped[again] = true;
    const std::string& kept_from = headers[servers[first]];
    const std::string& also = headers[servers[again]];
    if (kept_from != also)
      notes.emplace_back(entries[again], plan.jobs[again].local + " is listed under " + kept_from +
                                             " and " + also + ": fetched from " + kept_from +
                                             " only");
  }
  size_t kept = 0;
  for (size_t i = 0; i < plan.jobs.size(); ++i) {
    if (dropped[i]) continue;
    if (kept != i) plan.jobs[kept] = std::move(plan.jobs[i]);
    ++kept;
  }
  plan.jobs.resize(kept);
  std::stable_sort(notes.begin(), notes.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (auto& n : notes) plan.notes.push_back(std::move(n.second));
  if (unspecified_hint)
    plan.notes.push_back(
        "give the server of the entries under \"Unspecified FTP server:\" with "
        "-m \"Unspecified FTP server=URL\"");
  return plan;
}

}  // namespace xov::fetch
