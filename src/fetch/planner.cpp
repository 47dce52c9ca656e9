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
  // Colons and brackets let ports and IPv6 addresses through, while a slash, a space or an @ fails
  // the header. The characters are unsigned because isalnum is undefined for negative values.
  for (unsigned char c : server)
    if (!std::isalnum(c) && c != '.' && c != '-' && c != '_' && c != ':' && c != '[' && c != ']')
      return false;
  return true;
}

std::string Quoted(const std::string& s) {
  return "\"" + s + "\"";
}

}  // namespace

std::string Plan::Url(const Job& job) const {
  const Source& from = sources[job.source];
  return from.whole ? from.url : JoinUrl(from.url, job.local);
}

void Plan::AddFile(std::string url, std::string local) {
  // The index is taken before the source is pushed, so it names the one about to be added: with 3
  // sources present the job gets 3.
  jobs.push_back({std::move(local), static_cast<uint32_t>(sources.size())});
  sources.push_back({std::move(url), true});
}

Plan MakePlan(const Selection& selection, const std::map<std::string, std::string>& mirrors) {
  // Add empties the entries it is given, so the caller's selection is copied first.
  return MakePlan(Selection(selection), mirrors);
}

Plan MakePlan(Selection&& selection, const std::map<std::string, std::string>& mirrors) {
  Planner planner(mirrors);
  planner.Add(std::move(selection));
  return planner.Finish();
}

// Only a reference is kept, so the map must outlive the planner.
Planner::Planner(const std::map<std::string, std::string>& mirrors) : mirrors_(mirrors) {}

void Planner::Reserve(size_t entries) {
  plan_.jobs.reserve(entries);
  entries_.reserve(entries);
}

void Planner::Add(Selection&& part) {
  for (const UnreadLine& u : part.unread)
    unread_.push_back(
        {ProblemKind::Unread, "not read: line " + std::to_string(u.line) +
                                  " is neither a header nor an entry: " + Quoted(u.text)});
  for (SelectionEntry& e : part.entries) {
    // Every entry is counted, even one that becomes a problem, so the numbers follow the list's
    // order across parts and can later sort the notes.
    size_t i = entry_count_++;
    std::string where = e.path + " (line " + std::to_string(e.line) + ")";
    auto local = LocalPath(e.path);
    // Swapping with a temporary string releases the buffer, which clear() need not do. The path's
    // text is already in `where` and `local` by now.
    std::string().swap(e.path);  // read: its memory serves the jobs
    if (auto* r = std::get_if<PathRefusal>(&local)) {
      plan_.problems.push_back({ProblemKind::Refused, "refused: " + where + ": " + r->reason});
      continue;
    }
    if (!e.server) {
      plan_.problems.push_back(
          {ProblemKind::NoServer, "not fetched: " + where + ": listed before any server header"});
      continue;
    }
    const std::string& server = *e.server;
    std::string base;
    // The mirrors are asked first, so a given URL also serves the unspecified header and headers
    // that are no host name.
    if (auto m = mirrors_.find(server); m != mirrors_.end()) {
      base = m->second;
    } else if (server == UnspecifiedServer) {
      plan_.problems.push_back(
          {ProblemKind::NoServer, "not fetched: " + where + ": its server is not named"});
      unspecified_hint_ = true;
      continue;
    } else if (PlainHost(server)) {
      base = "ftp://" + server;
    } else {
      plan_.problems.push_back({ProblemKind::NoServer, "not fetched: " + where + ": " +
                                                           Quoted(server) + " is no host name"});
      // The insert succeeds only the first time, so a header with many entries gets one hint,
      // though each entry has its own problem.
      if (hosts_hinted_.insert(server).second)
        notes_.emplace_back(i, "give its server with -m " + Quoted(server + "=URL"));
      continue;
    }
    // Entries under the same header as the previous job skip the map lookup. The empty test guards
    // the index before any header is known.
    if (headers_.empty() || headers_[last_header_] != server) {
      // A new header gets the next index, and headers_ and plan_.sources grow together so that it
      // fits both. Headers A, B, A give 0, 1, 0, with A's source stored once.
      auto [at, fresh] = header_index_.emplace(server, static_cast<uint32_t>(headers_.size()));
      if (fresh) {
        headers_.push_back(server);
        plan_.sources.push_back({std::move(base), false});
      }
      last_header_ = at->second;
    }
    plan_.jobs.push_back({std::move(std::get<std::string>(local)), last_header_});
    // Pushed in step with jobs: entries_[i] belongs to jobs[i] until Finish closes the gaps.
    entries_.push_back(i);
  }
}

// Memory goes with the picks: no map of every path, the duplicates are
// found by sorting the jobs' positions by path.
Plan Planner::Finish() {
  std::vector<Job>& jobs = plan_.jobs;
  // A path listed again is fetched once, from where it was first listed.
  std::vector<size_t> order(jobs.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  // Being stable, the sort leaves equal paths in the order they were listed, so the earliest leads
  // its group.
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return jobs[a].local < jobs[b].local; });
  std::vector<bool> dropped(jobs.size(), false);
  for (size_t k = 1; k < order.size(); ++k) {
    size_t first = order[k - 1], again = order[k];
    if (jobs[first].local != jobs[again].local) continue;
    // For paths b, a, a, a the order is 1, 2, 3, 0. Job 2 is dropped against 1, then 1 is written
    // into its slot, so job 3 is compared with 1 as well and its note names the server really
    // used.
    order[k] = first;  // the group's first stays the one to compare with
    dropped[again] = true;
    const std::string& kept_from = headers_[jobs[first].source];
    const std::string& also = headers_[jobs[again].source];
    // A path repeated under the same header is dropped without a note.
    if (kept_from != also)
      notes_.emplace_back(entries_[again], jobs[again].local + " is listed under " + kept_from +
                                               " and " + also + ": fetched from " + kept_from +
                                               " only");
  }
  size_t kept = 0;
  for (size_t i = 0; i < jobs.size(); ++i) {
    if (dropped[i]) continue;
    // The survivors slide down in their listed order. The test avoids moving a job onto itself,
    // which could lose its path.
    if (kept != i) jobs[kept] = std::move(jobs[i]);
    ++kept;
  }
  jobs.resize(kept);
  // The lines not read come first, as the file's reader gave them.
  plan_.problems.insert(plan_.problems.begin(), std::make_move_iterator(unread_.begin()),
                        std::make_move_iterator(unread_.end()));
  // Notes on duplicates were added in path order after those from Add; sorting by entry number
  // brings all of them into the list's order.
  std::stable_sort(notes_.begin(), notes_.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (auto& n : notes_) plan_.notes.push_back(std::move(n.second));
  if (unspecified_hint_)
    plan_.notes.push_back(
        "give the server of the entries under \"Unspecified FTP server:\" with "
        "-m \"Unspecified FTP server=URL\"");
  // The move is spelled out because plan_ is a member, which a plain return would copy.
  return std::move(plan_);
}

}  // namespace xov::fetch
