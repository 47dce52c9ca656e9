// The closing report of a run: how many files came, were already here,
// failed or were refused, each failure with its URL and reason, and the
// exit code that goes with it.
#pragma once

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

// 0 when everything was fetched or already here, 1 otherwise; `signal`
// (not 0) makes it 128 + signal.
int ExitCode(const Tally& tally, int signal);

}  // namespace xov::fetch
