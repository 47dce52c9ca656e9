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
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "fetch/resume_record.h"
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
// object. HttpScripted is http_server.py: ranges, validators, a request log
// and a `reply` that makes its GETs misbehave.
struct ServerOptions {
  int rate = 0;       // bytes a second, 0 unlimited
  std::string reply;  // HttpScripted: how its GETs misbehave
  int port = 0;       // 0: a free one; else the port an earlier server had
};

// HttpScripted over HTTPS, with this certificate and key.
struct HttpsOptions {
  std::string cert, key;
  std::string redirect_to;  // the base URL its redirect-to-http reply names
};

class Server {
 public:
  enum Kind { Ftp, FtpWithoutRest, Http, HttpScripted };
  Server(Kind kind, const std::string& root, const std::string& scratch, int rate = 0)
      : Server(kind, root, scratch, ServerOptions{rate, "", 0}) {}
  Server(Kind kind, const std::string& root, const std::string& scratch, const ServerOptions& o,
         const HttpsOptions& https = {})
      : kind_(kind), tls_(!https.cert.empty()) {
    std::string tag = std::to_string(counter_++);
    std::string port_file = scratch + "/port" + tag;
    std::string out = scratch + "/server" + tag + ".out";
    log_ = scratch + "/server" + tag + ".log";
    std::vector<std::string> argv;
    if (kind == HttpScripted) {
      argv = {XOV_SYSTEM_PYTHON, XOV_HTTP_SERVER,
              "--root",          root,
              "--port-file",     port_file,
              "--log",           log_,
              "--rate",          std::to_string(o.rate),
              "--port",          std::to_string(o.port)};
      if (!o.reply.empty()) argv.insert(argv.end(), {"--reply", o.reply});
      if (tls_)
        argv.insert(argv.end(), {"--tls-cert", https.cert, "--tls-key", https.key, "--redirect-to",
                                 https.redirect_to});
    } else if (kind != Http) {
      argv = {XOV_SYSTEM_PYTHON, XOV_FTP_SERVER, "--root",     root,
              "--port-file",     port_file,      "--lifetime", "120",
              "--log",           log_,           "--port",     std::to_string(o.port)};
      if (o.rate > 0) argv.insert(argv.end(), {"--rate", std::to_string(o.rate)});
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
    bool http = kind_ == Http || kind_ == HttpScripted;
    return std::string(tls_   ? "https"
                       : http ? "http"
                              : "ftp") +
           "://127.0.0.1:" + std::to_string(port_);
  }
  // The requests so far: HttpScripted's, one "METHOD PATH RANGE" line
  // each; the FTP server's looks at files and downloads, one "MDTM PATH"
  // or "RETR PATH" line each.
  std::string Log() const { return ReadWhole(log_).value_or(""); }
  Kind GetKind() const { return kind_; }

 private:
  static inline int counter_ = 0;
  Kind kind_;
  bool tls_;
  std::string log_;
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

  // Starts xov-get in the work directory with `args` (XOV_GET_UNDER_TEST
  // names another build to test).
  std::unique_ptr<Process> Start(const std::vector<std::string>& args) {
    const char* other = std::getenv("XOV_GET_UNDER_TEST");
    std::vector<std::string> argv = {other ? other : XOV_GET_BINARY};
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

  // Start, with the soft limit of `resource` (RLIMIT_*) lowered to `value`
  // for xov-get alone.
  std::unique_ptr<Process> StartLimited(int resource, rlim_t value,
                                        const std::vector<std::string>& args) {
    rlimit old{};
    EXPECT_EQ(::getrlimit(resource, &old), 0);
    rlimit low = old;
    low.rlim_cur = value;
    EXPECT_EQ(::setrlimit(resource, &low), 0);
    auto p = Start(args);  // the child takes the limit with it
    EXPECT_EQ(::setrlimit(resource, &old), 0);
    return p;
  }

  // Where the download of `rel` (below the output directory) is kept
  // unfinished, and its record.
  std::string TempOf(const std::string& rel) const {
    fs::path p(Out() + "/" + rel);
    return (p.parent_path() / xov::fetch::TempName(p.filename().string())).string();
  }
  std::string RecordOf(const std::string& rel) const {
    fs::path p(Out() + "/" + rel);
    return (p.parent_path() / xov::fetch::RecordName(p.filename().string())).string();
  }

  // Leaves `kept` as the unfinished download of the server's `path` from
  // `server`, recorded as being of the server's file as it is now (FTP: its
  // time and size; HTTP: its Last-Modified, ETag when it gives one, and
  // size).
  void PlantPart(const std::string& path, const std::string& kept, const Server& server) {
    const std::string base = server.Url();
    std::string rel = path.substr(1);
    fs::create_directories(fs::path(Out() + path).parent_path());
    WriteWhole(TempOf(rel), kept);
    struct stat st {};
    ASSERT_EQ(::stat((Srv() + path).c_str(), &st), 0);
    xov::fetch::ResumeRecord r{rel, base + path, {}};
    r.validator.size = st.st_size;
    if (base.compare(0, 4, "http") == 0) {
      char date[64];
      struct tm tm {};
      ::gmtime_r(&st.st_mtime, &tm);
      std::strftime(date, sizeof date, "%a, %d %b %Y %H:%M:%S GMT", &tm);
      r.validator.last_modified = date;
      if (server.GetKind() == Server::HttpScripted) {
        char tag[64];
        long long ns = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
        std::snprintf(tag, sizeof tag, "\"%llx-%llx\"", ns, static_cast<long long>(st.st_size));
        r.validator.etag = tag;
      }
    } else {
      r.validator.mtime = st.st_mtime;
    }
    WriteWhole(RecordOf(rel), xov::fetch::FormatRecord(r));
  }

  // Runs xov-get with `args` until some file in the output directory's
  // `dir` holds more than `bytes`, then interrupts it: what an earlier
  // run leaves, whatever it names its unfinished files.
  void InterruptedRun(const std::vector<std::string>& args, const std::string& dir,
                      uintmax_t bytes = 20000) {
    auto p = Start(args);
    bool started = WaitFor(
        [&] {
          std::error_code ec;
          for (const auto& e : fs::directory_iterator(Out() + dir, ec))
            if (e.is_regular_file() && e.file_size() > bytes) return true;
          return false;
        },
        15000ms);
    ASSERT_TRUE(started) << ReadWhole(Scratch() + "/get.err").value_or("");
    p->Signal(SIGINT);
    ASSERT_EQ(Finished(*p, 10000ms).exit_code, 128 + SIGINT);
  }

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
