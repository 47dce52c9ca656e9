// Signal benchmark: how soon SIGINT, SIGTERM, SIGHUP and SIGTSTP take
// effect while the program loads an index in an 80 x 25 pseudo-terminal.
// Each signal is sent at moments spread over the load (after the start-up
// screen is up): a terminating one is timed to the program's exit, Ctrl-Z's
// to the program standing stopped. The index is one whose threads spend
// most of their time linking (2 million directories of one file each, or
// SCALE times that), or the one given.
//
//   bench_signals [--runs N] [--scale SCALE] [--index FILE]
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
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

// The process stands stopped (state T in /proc).
bool Stopped(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  const size_t close = line.rfind(')');
  return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'T';
}

e2e::PtyOptions Xov(const std::string& dir) {
  return e2e::PtyOptions{
      {e2e::BuiltProgram("xov"), "00index.txt"}, "xterm-256color", 80, 25, dir, {}};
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
  s.WaitExit(10000);
  return ms;
}

// Sends `sig` `delay_ms` after the start-up screen is up: the time until
// it took effect, or a negative number when the load ended first.
double Latency(const std::string& dir, int sig, double delay_ms) {
  e2e::PtySession s(Xov(dir));
  if (!s.WaitForText("Parsing index file...", 30000))
    throw std::runtime_error("no start-up screen");
  std::this_thread::sleep_for(std::chrono::microseconds(static_cast<long>(delay_ms * 1000)));
  if (FirstScreenUp(s, 0)) return -1;
  s.Kill(sig);
  auto t0 = BenchClock::now();
  double ms = -1;
  if (sig == SIGTSTP) {
    while (!Stopped(s.Pid()) && MsSince(t0) < 30000)
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    ms = MsSince(t0);
    s.Kill(SIGKILL);
  } else {
    if (s.WaitExit(30000) != 128 + sig)
      throw std::runtime_error("the run did not end with its code");
    ms = MsSince(t0);
  }
  return ms;
}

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
      if (symlink(given.c_str(), index.c_str()) != 0)
        throw std::runtime_error("cannot link " + given);
    } else {
      std::ofstream f(index, std::ios::binary);
      const uint64_t n = std::max<uint64_t>(1, static_cast<uint64_t>(2e6 * scale));
      for (uint64_t i = 0; i < n; ++i) f << 'd' << i << "/\n";
      f << "\n";
      for (uint64_t i = 0; i < n; ++i) f << 'd' << i << ":\nf.txt                 1  x\n\n";
    }
    const double load = LoadMs(dir.Path());
    std::printf("index: %s; the load %.0f ms from the start-up screen; %d signals of each kind\n",
                given.empty() ? "2 M directories of one file each (scaled)" : given.c_str(), load,
                args.runs);
    std::printf("| signal | median ms | most ms | sent during the load |\n|---|---:|---:|---:|\n");
    const struct {
      const char* name;
      int sig;
    } signals[] = {
        {"SIGINT", SIGINT}, {"SIGTERM", SIGTERM}, {"SIGHUP", SIGHUP}, {"SIGTSTP", SIGTSTP}};
    for (const auto& sg : signals) {
      std::vector<double> ms;
      for (int r = 0; r < args.runs; ++r) {
        double got = Latency(dir.Path(), sg.sig, load * (r + 0.5) / args.runs * 0.9);
        if (got >= 0) ms.push_back(got);
      }
      if (ms.empty()) {
        std::printf("| %s | - | - | 0 |\n", sg.name);
        continue;
      }
      std::printf("| %s | %.1f | %.1f | %zu |\n", sg.name, Median(ms),
                  *std::max_element(ms.begin(), ms.end()), ms.size());
      std::fflush(stdout);
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_signals: %s\n", e.what());
    return 1;
  }
  return 0;
}
