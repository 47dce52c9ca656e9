// xov-get: fetches the files listed in FILES.GET, or one index file.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <iostream>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "fetch/command_line.h"
#include "fetch/index_command.h"
#include "fetch/local_tree.h"
#include "fetch/planner.h"
#include "fetch/progress_view.h"
#include "fetch/selection_reader.h"
#include "fetch/summary.h"
#include "fetch/transfer_engine.h"

namespace {

// Runs the program from command line to exit code. Both modes end in the same Fetch: --index
// builds a plan of one job, otherwise the selection file is read and planned, and a dry run prints
// that plan instead. The signal handler just stores the signal's number here; the transfers are
// handed this variable, and the exit code is worked out from it. Results meant for the user go to
// stdout, while progress, summary and errors go to stderr.
volatile std::sig_atomic_t g_signal = 0;

void OnSignal(int sig) {
  // A handler may safely do very little; storing to a volatile sig_atomic_t is allowed. A second
  // signal overwrites the first.
  g_signal = sig;
}

void CatchStopSignals() {
  // The flags stay zero, so SA_RESTART is off and a blocking call can return early with EINTR when
  // a signal comes.
  struct sigaction sa {};
  sa.sa_handler = OnSignal;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);
  // Writing to a closed connection or pipe then fails with EPIPE instead of ending the program.
  std::signal(SIGPIPE, SIG_IGN);
}

int UsageFailure(const std::string& message) {
  std::cerr << "xov-get: " << message << "\nTry 'xov-get -h' for help.\n";
  return 2;
}

// Appends to `bytes`, which may hold a part of the file when this returns false.
bool ReadFile(const std::string& path, std::string& bytes, std::string& error) {
  xov::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd.Valid()) {
    error = std::strerror(errno);
    return false;
  }
  char buf[65536];
  ssize_t n;
  while ((n = ::read(fd.Get(), buf, sizeof buf)) != 0) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = std::strerror(errno);
      return false;
    }
    bytes.append(buf, static_cast<size_t>(n));
  }
  return true;
}

// Runs the plan's jobs with the progress view, prints the summary, and
// gives the exit code.
int Fetch(const xov::fetch::FetchOptions& o, const xov::fetch::Plan& plan) {
  using namespace xov::fetch;
  std::vector<JobResult> results;
  // With no jobs the output directory is neither opened nor created; the summary still tells of
  // the plan's problems.
  if (!plan.jobs.empty()) {
    try {
      LocalTree tree(o.out_dir);
      ProgressView view(STDERR_FILENO, ::isatty(STDERR_FILENO) == 1, plan.jobs.size());
      EngineSettings settings;
      settings.parallel = o.parallel;
      results = RunTransfers(tree, plan.jobs, settings, view, g_signal);
      view.Clear();
    } catch (const std::runtime_error& e) {
      // LocalTree throws when the output directory cannot be opened. No summary follows, as no
      // results came back.
      std::cerr << "xov-get: " << e.what() << "\n";
      return 1;
    }
  }
  std::cerr << SummaryText(plan, results);
  return ExitCode(Count(plan, results), g_signal);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace xov::fetch;
  auto parsed = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  if (auto* err = std::get_if<UsageError>(&parsed)) return UsageFailure(err->message);
  // Refers into `parsed`, which must therefore live as long as `o` is used.
  const FetchOptions& o = std::get<FetchOptions>(parsed);
  if (o.help) {
    std::cout << HelpText();
    return 0;
  }
  CatchStopSignals();

  if (!o.index_url.empty()) {
    // Without -o an empty directory is passed, so the command shows "00index.txt" and not
    // "./00index.txt".
    auto target = IndexTargetFor(o.index_url, o.out_dir_given ? o.out_dir : "");
    if (auto* err = std::get_if<IndexUrlError>(&target)) return UsageFailure(err->message);
    const IndexTarget& t = std::get<IndexTarget>(target);
    Plan plan;
    plan.jobs.push_back({o.index_url, t.local});
    int code = Fetch(o, plan);
    // Printed only on full success, since the command needs the file to be there.
    if (code == 0) std::cout << "Browse it with:\n  " << t.xov_command << "\n";
    return code;
  }

  std::string bytes, error;
  if (!ReadFile(o.selection, bytes, error)) {
    std::cerr << "xov-get: cannot read " << o.selection << ": " << error << "\n";
    return 2;
  }
  Plan plan = MakePlan(ReadSelection(bytes), o.mirrors);
  if (o.dry_run) {
    std::cout << DryRunText(plan, o.out_dir_given ? o.out_dir + "/" : "");
    // Nothing was run, so the results are empty and the code depends on the plan's problems alone.
    return ExitCode(Count(plan, {}), 0);
  }
  return Fetch(o, plan);
}
