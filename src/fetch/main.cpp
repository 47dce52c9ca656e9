// xov-get: fetches the files listed in FILES.GET, or one index file.
#include <fcntl.h>
#include <langinfo.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <map>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "fetch/command_line.h"
#include "fetch/index_command.h"
#include "fetch/local_tree.h"
#include "fetch/planner.h"
#include "fetch/progress_text.h"
#include "fetch/progress_view.h"
#include "fetch/selection_reader.h"
#include "fetch/summary.h"
#include "fetch/transfer_engine.h"

namespace {

volatile std::sig_atomic_t g_signal = 0;
// Set while FILES.GET is opened and read: nothing is written yet, so a stop
// signal ends the process at once. A flag checked before a blocking open or
// read would leave a window in which the signal comes and the call waits on.
volatile std::sig_atomic_t g_exit_at_once = 0;

void OnSignal(int sig) {
  if (g_exit_at_once) ::_exit(128 + sig);
  g_signal = sig;
}

// A closed terminal (SIGHUP) stops the run like Ctrl-C; without SA_RESTART
// a wait for FILES.GET (a FIFO) ends too. A file over the size limit
// (SIGXFSZ) fails its write instead of killing the run.
void CatchStopSignals() {
  struct sigaction sa {};
  sa.sa_handler = OnSignal;
  sigemptyset(&sa.sa_mask);
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaction(sig, &sa, nullptr);
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
}

int UsageFailure(const std::string& message) {
  std::cerr << "xov-get: " << xov::fetch::Printable(message) << "\nTry 'xov-get -h' for help.\n";
  return 2;
}

// Far above any pick list a person makes: a larger FILES.GET is a mistake
// (or /dev/zero), not to be read into memory.
constexpr int64_t MaxSelectionBytes = int64_t{256} << 20;

// The shortest entry line: a ";" in column 40, then the line's end.
constexpr int64_t ShortestEntry = 41;

// Reads FILES.GET a piece at a time into its plan, so its text is never
// held whole; false with the reason when it cannot be read, or when a
// signal came first (g_signal then says which).
bool ReadPlan(const std::string& path, const std::map<std::string, std::string>& mirrors,
              xov::fetch::Plan& plan, std::string& error) {
  using namespace xov::fetch;
  xov::UniqueFd fd;
  while (!fd.Valid()) {
    fd = xov::UniqueFd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.Valid() || errno != EINTR || g_signal != 0) break;
  }
  if (!fd.Valid()) {
    error = std::strerror(errno);
    return false;
  }
  const std::string too_large = "it is larger than 256 MiB, which no pick list is";
  Planner planner(mirrors);
  struct stat st {};
  if (::fstat(fd.Get(), &st) == 0 && S_ISREG(st.st_mode)) {
    if (st.st_size > MaxSelectionBytes) {
      error = too_large;
      return false;
    }
    // Untouched room costs no memory: enough for the shortest lines.
    planner.Reserve(static_cast<size_t>(st.st_size / ShortestEntry + 1));
  }
  SelectionReader reader;
  Selection part;
  int64_t total = 0;
  char buf[65536];
  ssize_t n;
  while (g_signal == 0 && (n = ::read(fd.Get(), buf, sizeof buf)) != 0) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = std::strerror(errno);
      return false;
    }
    total += n;
    if (total > MaxSelectionBytes) {
      error = too_large;
      return false;
    }
    reader.Feed(std::string_view(buf, static_cast<size_t>(n)), part);
    planner.Add(std::move(part));
    part = {};
  }
  if (g_signal != 0) return false;
  reader.Finish(part);
  planner.Add(std::move(part));
  plan = planner.Finish();
  return true;
}

// Whether the terminal reads UTF-8, by the locale the user set.
bool Utf8Locale() {
  if (!std::setlocale(LC_CTYPE, "")) return false;
  std::string codeset = nl_langinfo(CODESET);
  return codeset == "UTF-8" || codeset == "utf8";
}

// Runs the plan's jobs with the progress view, prints the summary, and
// gives the exit code.
int Fetch(const xov::fetch::FetchOptions& o, const xov::fetch::Plan& plan) {
  using namespace xov::fetch;
  std::vector<JobResult> results;
  if (!plan.jobs.empty()) {
    try {
      LocalTree tree(o.out_dir);
      ProgressView view(STDERR_FILENO, ::isatty(STDERR_FILENO) == 1, plan.jobs.size());
      EngineSettings settings;
      settings.parallel = o.parallel;
      // The variable curl's own tool reads: CAs to trust for https://.
      if (const char* ca = std::getenv("CURL_CA_BUNDLE")) settings.ca_file = ca;
      results = RunTransfers(tree, plan, settings, view, g_signal);
      view.Clear();
    } catch (const std::runtime_error& e) {
      std::cerr << "xov-get: " << Printable(e.what()) << "\n";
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
  const FetchOptions& o = std::get<FetchOptions>(parsed);
  if (o.help) {
    std::cout << HelpText();
    return 0;
  }
  if (o.version) {
    std::cout << VersionText();
    return 0;
  }
  CatchStopSignals();
  ShowUtf8(Utf8Locale());

  if (!o.index_url.empty()) {
    auto target = IndexTargetFor(o.index_url, o.out_dir_given ? o.out_dir : "");
    if (auto* err = std::get_if<IndexUrlError>(&target)) return UsageFailure(err->message);
    const IndexTarget& t = std::get<IndexTarget>(target);
    Plan plan;
    plan.AddFile(o.index_url, t.local);
    int code = Fetch(o, plan);
    if (code != 0) return code;
    std::cout << "Browse it with:\n  " << Printable(t.xov_command) << "\n";
    if (!t.fetch_command.empty())
      std::cout << "then fetch your picks from the same server with:\n  "
                << Printable(t.fetch_command) << "\n";
    return 0;
  }

  Plan plan;
  std::string error;
  g_exit_at_once = 1;
  if (g_signal != 0) return 128 + g_signal;  // came before the line above
  bool read = ReadPlan(o.selection, o.mirrors, plan, error);
  g_exit_at_once = 0;
  if (!read) {
    if (g_signal != 0) return 128 + g_signal;
    std::cerr << "xov-get: cannot read " << Printable(o.selection) << ": " << error << "\n";
    return 2;
  }
  if (plan.jobs.empty() && plan.problems.empty() && plan.notes.empty()) {
    std::cerr << "xov-get: nothing to fetch in " << Printable(o.selection) << "\n";
    return 0;
  }
  if (o.dry_run) {
    WriteDryRun(plan, o.out_dir_given ? o.out_dir + "/" : "",
                [](const std::string& text) { std::cout << text; });
    return ExitCode(Count(plan, {}), g_signal);
  }
  return Fetch(o, plan);
}
