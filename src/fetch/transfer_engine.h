// The downloads themselves, over libcurl's multi interface: several at once,
// each into a temporary file and renamed when complete, continued from the
// temporary file an earlier run left when the server's file is the same,
// retried when a second try can pass, stopped when asked.
#pragma once

#include <csignal>
#include <cstdint>
#include <string>
#include <vector>

#include "fetch/local_tree.h"
#include "fetch/planner.h"

namespace xov::fetch {

enum class Outcome { Fetched, AlreadyHere, Failed, Refused, Stopped };

struct JobResult {
  Outcome outcome = Outcome::Stopped;
  std::string reason;  // for Failed and Refused
  int64_t bytes = 0;   // the file's size when it is there
};

struct RunningTransfer {
  std::string local;
  int64_t done = 0;    // bytes in the file so far, resumed ones included
  int64_t total = -1;  // -1 while unknown
  double rate = 0;     // bytes per second
};

class TransferObserver {
 public:
  virtual ~TransferObserver() = default;
  virtual void Finished(const Job& job, const JobResult& result) = 0;
  // Called often (at least ten times a second while transfers run).
  virtual void Progress(const std::vector<RunningTransfer>& running) = 0;
};

struct EngineSettings {
  int parallel = 4;
  long connect_timeout_s = 20;
  long stall_time_s = 60;  // below 1 byte/s for this long fails
  int retries = 2;
  int retry_delay_ms = 1000;
  std::string ca_file;  // the CAs that TLS trusts instead of the system's; "": the system's
};

// Runs every job of `plan` and returns each one's result, in the jobs' order. A
// non-zero `stop` (set from a signal handler) ends the running transfers,
// keeping their temporary files; the jobs not done then are Stopped.
std::vector<JobResult> RunTransfers(const LocalTree& tree, const Plan& plan,
                                    const EngineSettings& settings, TransferObserver& observer,
                                    const volatile std::sig_atomic_t& stop);

}  // namespace xov::fetch
