// The closing report of a run: how many files came, were already here,
// failed or were refused, each failure with its URL and reason, and the
// exit code that goes with it; and the dry run's list.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "fetch/planner.h"
#include "fetch/transfer_engine.h"

namespace xov::fetch {

struct Tally {
  size_t fetched = 0, already_here = 0, failed = 0, refused = 0, not_fetched = 0, stopped = 0;
};

Tally Count(const Plan& plan, const std::vector<JobResult>& results);

// `results` are in the order of `plan.jobs`.
std::string SummaryText(const Plan& plan, const std::vector<JobResult>& results);

// The dry run's lines: each job's URL (its password masked) and local
// path, `out_prefix` before it, then the problems and notes.
std::string DryRunText(const Plan& plan, const std::string& out_prefix);
// The same, line by line to `write`, with no copy of the whole.
void WriteDryRun(const Plan& plan, const std::string& out_prefix,
                 const std::function<void(const std::string&)>& write);

// 0 when everything was fetched or already here, 1 otherwise; `signal`
// (not 0) makes it 128 + signal.
int ExitCode(const Tally& tally, int signal);

}  // namespace xov::fetch
