// Fixtures for running xov-get against real servers on 127.0.0.1: the test
// FTP server (pyftpdlib, optionally throttled) and Python's http.server,
// each on a free port, started per test and stopped after; xov-get run as
// a process with its output kept. Every wait is bounded.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "support/selection_lines.h"
#include "support/temp_dir.h"

namespace xov::e2e {

using test_support::EntryLine;
using test_support::ReadWhole;
using test_support::TempDir;
using test_support::WriteWhole;

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Waits for `done` up to `limit`, looking every 20 ms.
template <typename Pred>
bool WaitFor(Pred done, std::chrono::milliseconds limit) {
  auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(20ms);
  }
  return true;
}

// A child process with its standard output and error in files.
class Process {
 public:
  Process(const std::vector<std::string>& argv, const std::string& cwd, const std::string& out,
          const std::string& err) {
    pid_ = ::fork();
    if (pid_ == 0) {
      ::setpgid(0, 0);
      // Should the test program die without its destructors, its servers
      // and runs die with it.
      ::prctl(PR_SET_PDEATHSIG, SIGKILL);
      int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      int in = ::open("/dev/null", O_RDONLY);
      if (o < 0 || e < 0 || in < 0 || ::dup2(o, 1) < 0 || ::dup2(e, 2) < 0 || ::dup2(in, 0) < 0)
        ::_exit(126);
      if (!cwd.empty() && ::chdir(cwd.c_str()) != 0) ::_exit(126);
      std::vector<char*> args;
      for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
      args.push_back(nullptr);
      ::execv(args[0], args.data());
      ::_exit(127);
    }
    if (pid_ < 0) ADD_FAILURE() << "fork failed";
  }
  ~Process() {
    if (pid_ <= 0 || exit_code_) return;
    ::kill(pid_, SIGTERM);
    if (!Wait(3000ms)) {
      ::kill(pid_, SIGKILL);
      Wait(3000ms);
    }
  }
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  pid_t Pid() const { return pid_; }
  void Signal(int sig) const { ::kill(pid_, sig); }
  // The exit code, or 128 + signal; nothing when still running after `limit`.
  std::optional<int> Wait(std::chrono::milliseconds limit) {
    if (exit_code_) return exit_code_;
    WaitFor(
        [&] {
          int status = 0;
          if (::waitpid(pid_, &status, WNOHANG) != pid_) return false;
          exit_code_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
          return true;
        },
        limit);
    return exit_code_;
  }

 private:
  pid_t pid_ = -1;
  std::optional<int> exit_code_;
};

// A server on a free port of 127.0.0.1, serving `root`, stopped with the
// object.
class Server {
 public:
  enum Kind { Ftp, FtpWithoutRest, Http };
  Server(Kind kind, const std::string& root, const std::string& scratch, int rate = 0)
      : kind_(kind) {
    std::string tag = std::to_string(counter_++);
    std::string port_file = scratch + "/port" + tag;
    std::string out = scratch + "/server" + tag + ".out";
    std::vector<std::string> argv;
    if (kind != Http) {
      argv = {XOV_SYSTEM_PYTHON, XOV_FTP_SERVER, "--root",     root,
              "--port-file",     port_file,      "--lifetime", "120"};
      if (rate > 0) argv.insert(argv.end(), {"--rate", std::to_string(rate)});
      if (kind == FtpWithoutRest) argv.push_back("--no-rest");
    } else {
      argv = {XOV_SYSTEM_PYTHON, "-u", "-m", "http.server", "--bind", "127.0.0.1",
              "--directory",     root, "0"};
    }
    process_ = std::make_unique<Process>(argv, "", out, out + ".err");
    bool up = WaitFor(
        [&] {
          if (kind != Http) {
            if (auto p = ReadWhole(port_file)) port_ = std::stoi(*p);
          } else if (auto text = ReadWhole(out)) {
            size_t at = text->find(" port ");
            if (at != std::string::npos) port_ = std::atoi(text->c_str() + at + 6);
          }
          return port_ > 0;
        },
        10000ms);
    if (!up)
      ADD_FAILURE() << "the test server did not start: " << ReadWhole(out + ".err").value_or("");
  }
  int Port() const { return port_; }
  std::string Url() const {
    return std::string(kind_ == Http ? "http" : "ftp") + "://127.0.0.1:" + std::to_string(port_);
  }

 private:
  static inline int counter_ = 0;
  Kind kind_;
  int port_ = 0;
  std::unique_ptr<Process> process_;
};

struct RunResult {
  int exit_code = -1;
  std::string out, err;
};

// Bytes that compress badly and differ from file to file.
inline std::string RandomBytes(size_t n, unsigned seed) {
  std::mt19937 gen(seed);
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(gen());
  return s;
}

// A port nothing listens on (bound, then closed).
inline int ClosedPort() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  int port = 0;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
    port = ntohs(addr.sin_port);
  ::close(fd);
  return port;
}

class FetchTest : public ::testing::Test {
 protected:
  FetchTest() {
    fs::create_directories(Srv());
    fs::create_directories(Work());
  }
  std::string Srv() const { return scratch_.File("srv"); }
  std::string Work() const { return scratch_.File("work"); }
  std::string Out() const { return scratch_.File("work/out"); }
  std::string Scratch() const { return scratch_.Path(); }

  // A file on the server, made with its directories.
  void Serve(const std::string& path, const std::string& bytes) {
    fs::create_directories(fs::path(Srv() + path).parent_path());
    WriteWhole(Srv() + path, bytes);
  }
  void WriteSelection(const std::string& text) { WriteWhole(Work() + "/FILES.GET", text); }

  // Starts xov-get in the work directory with `args`.
  std::unique_ptr<Process> Start(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {XOV_GET_BINARY};
    argv.insert(argv.end(), args.begin(), args.end());
    return std::make_unique<Process>(argv, Work(), Scratch() + "/get.out", Scratch() + "/get.err");
  }
  RunResult Finished(Process& p, std::chrono::milliseconds limit = 30000ms) {
    RunResult r;
    auto code = p.Wait(limit);
    EXPECT_TRUE(code.has_value()) << "xov-get did not end in time";
    r.exit_code = code.value_or(-1);
    r.out = ReadWhole(Scratch() + "/get.out").value_or("");
    r.err = ReadWhole(Scratch() + "/get.err").value_or("");
    return r;
  }
  RunResult Run(const std::vector<std::string>& args) { return Finished(*Start(args)); }

  // Every regular file below `dir`, by its path relative to it.
  static std::vector<std::string> FilesBelow(const std::string& dir) {
    std::vector<std::string> out;
    if (!fs::exists(dir)) return out;
    for (const auto& e : fs::recursive_directory_iterator(dir))
      if (e.is_regular_file()) out.push_back(fs::relative(e.path(), dir).string());
    std::sort(out.begin(), out.end());
    return out;
  }

 private:
  TempDir scratch_;
};

inline size_t CountOf(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

}  // namespace xov::e2e
