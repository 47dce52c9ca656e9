// Signal benchmark: how soon SIGINT, SIGTERM, SIGHUP and SIGTSTP take
// effect while the program loads an index in an 80 x 25 pseudo-terminal.
// Each signal is sent at moments spread over the load (after the start-up
// screen is up): a terminating one is timed to the program's exit, Ctrl-Z's
// to the program standing stopped. The index is one whose threads spend
// most of their time linking (2 million directories of one file each, or
// SCALE times that), or the one given.
//
//   bench_signals [--runs N] [--scale SCALE] [--index FILE] [--before OLD_XOV]
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bench_common.h"
#include "first_screen.h"
#include "harness/pty_session.h"
#include "support/scratch_dir.h"

namespace xov::bench {
namespace {

using test_support::ScratchDir;

// The process's state letter in /proc (R, S, T, Z...), 0 when it is gone.
char State(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return 0;
  const size_t close = line.rfind(')');
  return close != std::string::npos && close + 2 < line.size() ? line[close + 2] : '?';
}

// The process stands stopped.
bool Stopped(pid_t pid) {
  return State(pid) == 'T';
}

// The program measured: this build's, or an earlier one's (--before).
std::string program;

// The program as a job of a shell with job control, as a user starts it:
// a stopped program's process group must not be orphaned, or the kernel
// drops Ctrl-Z's signal (the shell then waits for a line, so that it stays
// while the program is stopped).
e2e::PtyOptions Xov(const std::string& dir) {
  return e2e::PtyOptions{{"/bin/sh", "-c", "set -m; " + program + " 00index.txt; read x"},
                         "xterm-256color",
                         80,
                         25,
                         dir,
                         {}};
}

// The program: the shell's one child, once it is there.
pid_t ProgramOf(const e2e::PtySession& s) {
  const pid_t sh = s.Pid();
  std::ifstream children("/proc/" + std::to_string(sh) + "/task/" + std::to_string(sh) +
                         "/children");
  long pid = 0;
  children >> pid;
  return static_cast<pid_t>(pid);
}

// The process has ended (or is a zombie, its memory given back).
bool Ended(pid_t pid) {
  const char state = State(pid);
  return state == 0 || state == 'Z';
}

// The load's time from the start-up screen to the first screen.
double LoadMs(const std::string& dir) {
  e2e::PtySession s(Xov(dir));
  if (!s.WaitForText("Parsing index file...", 30000))
    throw std::runtime_error("no start-up screen");
  auto t0 = BenchClock::now();
  if (!FirstScreenUp(s, 120000)) throw std::runtime_error("no first screen");
  double ms = MsSince(t0);
  s.Send("\x1b");
  s.WaitUntil([&] { return !s.AltScreen(); }, 10000);
  s.Kill(SIGKILL);
  s.WaitExit(10000);
  return ms;
}

// The times from a signal to its effect: the terminal given back (a
// terminating signal) or the program stopped (Ctrl-Z), and the program's
// end (its memory given back to the kernel first).
struct Took {
  double effect = -1, exit = -1;
};

// Sends `sig` `delay_ms` after the start-up screen is up; nothing when the
// load ended first.
std::optional<Took> Latency(const std::string& dir, int sig, double delay_ms) {
  e2e::PtySession s(Xov(dir));
  if (!s.WaitForText("Parsing index file...", 30000))
    throw std::runtime_error("no start-up screen");
  std::this_thread::sleep_for(std::chrono::microseconds(static_cast<long>(delay_ms * 1000)));
  if (FirstScreenUp(s, 0)) return std::nullopt;
  const pid_t xov = ProgramOf(s);
  if (xov <= 0) throw std::runtime_error("no program under the shell");
  ::kill(xov, sig);
  auto t0 = BenchClock::now();
  Took took;
  const auto pause = [] { std::this_thread::sleep_for(std::chrono::microseconds(200)); };
  if (sig == SIGTSTP) {
    while (!Stopped(xov) && MsSince(t0) < 30000) pause();
    took.effect = MsSince(t0);
    ::kill(xov, SIGKILL);
    ::kill(xov, SIGCONT);
  } else {
    s.WaitUntil([&] { return !s.AltScreen(); }, 30000);
    took.effect = MsSince(t0);
    while (!Ended(xov) && MsSince(t0) < 30000) pause();
    took.exit = MsSince(t0);
  }
  s.Kill(SIGKILL);  // the shell, which waits for a line so as to keep the job
  s.WaitExit(10000);
  return took;
}

const struct {
  const char* name;
  int sig;
} kSignals[] = {{"SIGINT", SIGINT}, {"SIGTERM", SIGTERM}, {"SIGHUP", SIGHUP}, {"SIGTSTP", SIGTSTP}};

}  // namespace
}  // namespace xov::bench

int main(int argc, char** argv) {
  using namespace xov::bench;
  try {
    std::string given;
    double scale = 1;
    CommonArgs args = ParseArgs(argc, argv, [&](const std::string& opt, const char* next) {
      if (next == nullptr) return 0;
      if (opt == "--index") return (given = next), 2;
      if (opt == "--scale") return (scale = std::strtod(next, nullptr)), 2;
      return 0;
    });
    ScratchDir dir("bench_signals");
    const std::string index = dir.File("00index.txt");
    if (!given.empty()) {
      LinkIndex(given, index);
    } else {
      std::ofstream f(index, std::ios::binary);
      WriteOneFileDirs(f, scale);
    }
    std::vector<std::string> programs{xov::e2e::BuiltProgram("xov")};
    if (!args.before.empty()) programs.push_back(args.before);
    for (const std::string& p : programs) {
      program = p;
      const double load = LoadMs(dir.Path());
      std::printf(
          "\n%s on %s; the load %.0f ms from the start-up screen; %d signals of each kind\n",
          p.c_str(), given.empty() ? "2 M directories of one file each (scaled)" : given.c_str(),
          load, args.runs);
      std::printf(
          "| signal | effect ms, median | effect ms, most | end ms, median | end ms, most | sent "
          "during the load |\n|---|---:|---:|---:|---:|---:|\n");
      for (const auto& sg : kSignals) {
        std::vector<double> effect, end;
        for (int r = 0; r < args.runs; ++r) {
          std::optional<Took> got = Latency(dir.Path(), sg.sig, load * (r + 0.5) / args.runs * 0.9);
          if (!got) continue;
          effect.push_back(got->effect);
          if (got->exit >= 0) end.push_back(got->exit);
        }
        if (effect.empty()) {
          std::printf("| %s | - | - | - | - | 0 |\n", sg.name);
          continue;
        }
        char end_median[16] = "-", end_most[16] = "-";
        if (!end.empty()) {
          std::snprintf(end_median, sizeof end_median, "%.1f", Median(end));
          std::snprintf(end_most, sizeof end_most, "%.1f",
                        *std::max_element(end.begin(), end.end()));
        }
        std::printf("| %s | %.1f | %.1f | %s | %s | %zu |\n", sg.name, Median(effect),
                    *std::max_element(effect.begin(), effect.end()), end_median, end_most,
                    effect.size());
        std::fflush(stdout);
      }
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_signals: %s\n", e.what());
    return 1;
  }
  return 0;
}
