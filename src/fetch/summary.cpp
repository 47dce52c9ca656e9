// Builds the summary text from the plan's problems and the jobs' results,
// and the dry run's lines; every text from FILES.GET with control bytes
// replaced.
#include "fetch/summary.h"

#include "fetch/progress_text.h"
#include "fetch/url_text.h"

namespace xov::fetch {

namespace {

// Count folds the plan's problems and the jobs' outcomes into one tally, which SummaryText words
// as its opening line and ExitCode turns into a status. SummaryText then details the failed and
// refused jobs, pairing results with jobs by index. Its problem and note lines are the ones that
// also close a dry run. Line breaks are added after Printable has run, so they stay outside its
// replacing.
std::string ProblemsAndNotes(const Plan& plan) {
  std::string out;
  for (const Problem& p : plan.problems) out += Printable(p.text) + "\n";
  for (const std::string& n : plan.notes) out += Printable(n) + "\n";
  return out;
}

}  // namespace

Tally Count(const Plan& plan, const std::vector<JobResult>& results) {
  Tally t;
  // Refusals made while planning join those made while running in one count; a problem of another
  // kind counts as not fetched.
  for (const Problem& p : plan.problems)
    ++(p.kind == ProblemKind::Refused ? t.refused : t.not_fetched);
  for (const JobResult& r : results) {
    switch (r.outcome) {
      case Outcome::Fetched:
        ++t.fetched;
        break;
      case Outcome::AlreadyHere:
        ++t.already_here;
        break;
      case Outcome::Failed:
        ++t.failed;
        break;
      case Outcome::Refused:
        ++t.refused;
        break;
      case Outcome::Stopped:
        ++t.stopped;
        break;
    }
  }
  return t;
}

std::string SummaryText(const Plan& plan, const std::vector<JobResult>& results) {
  Tally t = Count(plan, results);
  std::string out = "Fetched " + std::to_string(t.fetched) + ", already here " +
                    std::to_string(t.already_here) + ", failed " + std::to_string(t.failed) +
                    ", refused " + std::to_string(t.refused);
  if (t.not_fetched > 0) out += ", not fetched " + std::to_string(t.not_fetched);
  if (t.stopped > 0) out += ", stopped " + std::to_string(t.stopped);
  out += ".\n";
  // Stops at the shorter of the two lists, so neither index runs past its end.
  for (size_t i = 0; i < results.size() && i < plan.jobs.size(); ++i) {
    const JobResult& r = results[i];
    if (r.outcome == Outcome::Failed)
      out += "failed: " + Printable(WithoutPassword(plan.Url(plan.jobs[i]))) + ": " +
             Printable(r.reason) + "\n";
    else if (r.outcome == Outcome::Refused)
      out += "refused: " + Printable(plan.jobs[i].local) + ": " + Printable(r.reason) + "\n";
  }
  out += ProblemsAndNotes(plan);
  if (t.stopped > 0) out += "Stopped: run again to resume the rest.\n";
  return out;
}

std::string DryRunText(const Plan& plan, const std::string& out_prefix) {
  std::string out;
  WriteDryRun(plan, out_prefix, [&](const std::string& text) { out += text; });
  return out;
}

void WriteDryRun(const Plan& plan, const std::string& out_prefix,
                 const std::function<void(const std::string&)>& write) {
  for (const Job& j : plan.jobs)
    write(Printable(WithoutPassword(plan.Url(j))) + " -> " + Printable(out_prefix + j.local) +
          "\n");
  // A single call carries these lines together, with empty text when there are none.
  write(ProblemsAndNotes(plan));
}

int ExitCode(const Tally& t, int signal) {
  // A signal outranks the tally: signal 2 gives 130 even if every file came.
  if (signal != 0) return 128 + signal;
  // The sum is compared with 0 before the choice, so five fetched and one not fetched give 1.
  return t.failed + t.refused + t.not_fetched + t.stopped == 0 ? 0 : 1;
}

}  // namespace xov::fetch
