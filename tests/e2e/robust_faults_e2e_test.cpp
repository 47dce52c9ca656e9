// Faults around the real program: FILES.GET removed, replaced or refusing
// writes while browsing; terminating signals in every state of the
// browser; the terminal closed under it; memory running out. Each ends
// with its code and the terminal restored, and FILES.GET holds exactly the
// picks that were written.
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <ostream>
#include <string>

#include "console/colours.h"
#include "harness/xov_launcher.h"
#include "robust_support/fixtures.h"

namespace xov::e2e::robust {
namespace {

constexpr std::string_view kServer = "ftp.example.org:\r\n";
constexpr std::string_view kWindow = "Could not write to FILES.GET:";

// Five files in the root; Enter on one picks it and moves the bar on.
class Faults : public testing::Test {
 protected:
  void SetUp() override {
    std::string index;
    for (const char* n : {"a", "b", "c", "d", "e"})
      index += IndexFile(std::string(n) + ".zip", 2048, std::string("file ") + n);
    WriteWhole(dir_.File("00index.txt"), index);
  }

  XovRun Run(std::string shell_prefix = {}) const {
    return {dir_.Path(),
            {"00index.txt", "-ftp.example.org:/pub"},
            "xterm-256color",
            80,
            25,
            std::move(shell_prefix)};
  }
  std::string Get() const { return FilesGet().value_or("(no file)"); }
  std::optional<std::string> FilesGet() const { return ReadWhole(dir_.File("FILES.GET")); }
  static std::string Pick(char n) {
    return EntryLine(std::string("/pub/") + n + ".zip", std::string("file ") + n);
  }
  // Enter on the bar's file, then wait until FILES.GET reads `after`.
  bool PickAndWait(PtySession& s, const std::string& after) {
    s.Send("\r");
    return s.WaitUntil([&] { return FilesGet() == after; }) && s.WaitSettled();
  }
  static bool WindowShown(const PtySession& s) {
    return s.ScreenText().find(kWindow) != std::string::npos;
  }

  TempDir dir_;
};

TEST_F(Faults, RemovedWhileBrowsingIsCreatedAgainWithItsHeader) {
  PtySession s(XovOptions(Run()));
  ASSERT_TRUE(WaitBrowsing(s));
  std::string want = std::string(kServer) + Pick('a');
  ASSERT_TRUE(PickAndWait(s, want)) << Get();
  ASSERT_EQ(unlink(dir_.File("FILES.GET").c_str()), 0);
  want = std::string(kServer) + Pick('b');
  EXPECT_TRUE(PickAndWait(s, want)) << Get();
  EXPECT_FALSE(WindowShown(s));
  QuitNormally(s);
  EXPECT_EQ(Get(), want);
}

TEST_F(Faults, ReplacedByADirectoryShowsTheReasonThenGoesOn) {
  PtySession s(XovOptions(Run()));
  ASSERT_TRUE(WaitBrowsing(s));
  const std::string first = std::string(kServer) + Pick('a');
  ASSERT_TRUE(PickAndWait(s, first)) << Get();
  ASSERT_EQ(unlink(dir_.File("FILES.GET").c_str()), 0);
  ASSERT_EQ(mkdir(dir_.File("FILES.GET").c_str(), 0755), 0);

  const int bells = s.Bells();
  s.Send("\r");  // b.zip
  ASSERT_TRUE(s.WaitForText("Is a directory")) << s.ScreenText();
  s.WaitSettled();
  EXPECT_TRUE(WindowShown(s));
  EXPECT_EQ(s.Bells(), bells + 1);
  s.Send(" ");
  ASSERT_TRUE(s.WaitUntil([&] { return !WindowShown(s); })) << s.ScreenText();
  EXPECT_TRUE(WaitPos(s, "3/5")) << "the bar moved on past the failed pick";
  EXPECT_NE(s.ScreenText().find("file e"), std::string::npos) << "the list is drawn again";

  ASSERT_EQ(rmdir(dir_.File("FILES.GET").c_str()), 0);
  const std::string second = std::string(kServer) + Pick('c');
  EXPECT_TRUE(PickAndWait(s, second)) << Get();
  QuitNormally(s);
  EXPECT_EQ(Get(), second);
}

TEST_F(Faults, WritesPastAFileSizeLimitFailWholeAndLaterOnesSucceed) {
  // ulimit -f counts blocks of 512 bytes: the file is let grow to 512.
  std::string full(kServer);
  while (full.size() + Pick('z').size() <= 500) full += Pick('z');
  WriteWhole(dir_.File("FILES.GET"), full);
  ASSERT_GT(full.size() + Pick('a').size(), 512u);

  PtySession s(XovOptions(Run("ulimit -f 1")));
  ASSERT_TRUE(WaitBrowsing(s)) << s.ScreenText();
  s.Send("\r");
  ASSERT_TRUE(s.WaitForText("File too large")) << s.ScreenText();
  EXPECT_TRUE(WindowShown(s));
  EXPECT_EQ(Get(), full) << "no part of the line stays behind";
  s.Send(" ");
  ASSERT_TRUE(s.WaitUntil([&] { return !WindowShown(s); })) << s.ScreenText();
  ASSERT_TRUE(WaitPos(s, "2/5"));

  // Room again: the same open file takes the next pick.
  ASSERT_EQ(truncate(dir_.File("FILES.GET").c_str(), static_cast<off_t>(kServer.size())), 0);
  const std::string after = std::string(kServer) + Pick('b');
  EXPECT_TRUE(PickAndWait(s, after)) << Get();
  EXPECT_FALSE(WindowShown(s));
  QuitNormally(s);
  EXPECT_EQ(Get(), after);
}

// No room to write even the header: the start fails, and the FILES.GET it
// made is not left behind empty.
TEST_F(Faults, AFilesGetThatCannotBeWrittenAtStartIsNotLeftBehind) {
  PtySession s(XovOptions(Run("ulimit -f 0")));
  EXPECT_EQ(s.WaitExit(), 1);
  EXPECT_NE(s.ScreenText().find("Error: Could not open or create the file: FILES.GET"),
            std::string::npos)
      << s.ScreenText();
  EXPECT_EQ(FilesGet(), std::nullopt);
}

// A pick whose name or description holds byte 26 (Ctrl-Z), as an index may
// give it: the runs after it keep that line and every pick after it whole.
TEST_F(Faults, PicksHoldingCtrlZSurviveTheNextRuns) {
  const std::string z(1, '\x1a');
  WriteWhole(dir_.File("00index.txt"), IndexFile("bad.zip", 200, "Text before" + z + "after") +
                                           IndexFile("ba" + z + "d.zip", 100, "odd name") +
                                           IndexFile("good.zip", 300, "after them"));
  const std::string want =
      std::string(kServer) + EntryLine("/pub/bad.zip", "Text before" + z + "after") +
      EntryLine("/pub/ba" + z + "d.zip", "odd name") + EntryLine("/pub/good.zip", "after them");
  {
    PtySession s(XovOptions(Run()));
    ASSERT_TRUE(WaitBrowsing(s));
    s.Send("\r\r\r");
    EXPECT_TRUE(s.WaitUntil([&] { return FilesGet() == want; })) << Get();
    QuitNormally(s);
  }
  for (int run = 0; run < 2; ++run) {
    PtySession s(XovOptions(Run()));
    ASSERT_TRUE(WaitBrowsing(s));
    QuitNormally(s);
    EXPECT_EQ(Get(), want) << "after run " << run + 2;
  }
}

// A small file system of its own, mounted for one test and taken away
// again however the test ends.
class SmallDisk {
 public:
  SmallDisk(std::string path, const char* size) : path_(std::move(path)) {
    mkdir(path_.c_str(), 0755);
    std::string options = std::string("size=") + size;
    if (mount("tmpfs", path_.c_str(), "tmpfs", 0, options.c_str()) == 0) {
      mounted_ = true;
    } else {
      why_ = std::strerror(errno);
    }
  }
  ~SmallDisk() {
    if (mounted_) umount2(path_.c_str(), MNT_DETACH);
  }
  bool Mounted() const { return mounted_; }
  const std::string& Why() const { return why_; }

 private:
  std::string path_;
  bool mounted_ = false;
  std::string why_;
};

TEST_F(Faults, AFullDiskFailsThePickWholeAndTheNextOneSucceedsOnceThereIsRoom) {
  const std::string disk = dir_.File("disk");
  SmallDisk small(disk, "8k");  // two pages
  if (!small.Mounted()) GTEST_SKIP() << "cannot mount a small file system here: " << small.Why();

  // FILES.GET fills its page exactly, so the next line needs a page of its
  // own; the filler takes every page left.
  std::string full(kServer);
  while (full.size() + Pick('z').size() <= 4000) full += Pick('z');
  full += std::string(4096 - full.size() - 2, 'p') + "\r\n";
  ASSERT_EQ(full.size(), 4096u);
  const std::string files_get = disk + "/FILES.GET";
  WriteWhole(files_get, full);
  {
    std::ofstream filler(disk + "/filler", std::ios::binary);
    const std::string page(4096, 'f');
    for (int i = 0; i < 16 && filler.write(page.data(), page.size()); ++i) filler.flush();
  }

  XovRun run = Run();
  run.cwd = disk;
  run.args = {dir_.File("00index.txt"), "-ftp.example.org:/pub"};
  PtySession s(XovOptions(run));
  ASSERT_TRUE(WaitBrowsing(s)) << s.ScreenText();
  s.Send("\r");
  ASSERT_TRUE(s.WaitForText("No space left on device")) << s.ScreenText();
  EXPECT_TRUE(WindowShown(s));
  EXPECT_EQ(ReadWhole(files_get), full) << "no part of the line stays behind";
  s.Send(" ");
  ASSERT_TRUE(s.WaitUntil([&] { return !WindowShown(s); })) << s.ScreenText();
  ASSERT_TRUE(WaitPos(s, "2/5"));

  ASSERT_EQ(unlink((disk + "/filler").c_str()), 0);
  const std::string after = full + Pick('b');
  s.Send("\r");
  EXPECT_TRUE(s.WaitUntil([&] { return ReadWhole(files_get) == after; }))
      << ReadWhole(files_get).value_or("(no file)").size();
  EXPECT_FALSE(WindowShown(s));
  QuitNormally(s);
  EXPECT_EQ(ReadWhole(files_get), after);
}

enum class State { Browsing, SearchPrompt, Flash };

struct SignalCase {
  int sig;
  State state;
};

void PrintTo(const SignalCase& c, std::ostream* os) {
  *os << "signal " << c.sig << " in state " << static_cast<int>(c.state);
}

class EndingSignal : public Faults, public testing::WithParamInterface<SignalCase> {};

TEST_P(EndingSignal, RestoresKeepsEveryPickAndExitsWithItsCode) {
  const auto [sig, state] = GetParam();
  PtySession s(XovOptions(Run()));
  ASSERT_TRUE(WaitBrowsing(s));
  const std::string picked = std::string(kServer) + Pick('a') + Pick('b');
  ASSERT_TRUE(PickAndWait(s, std::string(kServer) + Pick('a')));
  ASSERT_TRUE(PickAndWait(s, picked));

  if (state == State::SearchPrompt) {
    s.Send("\x1bs");
    ASSERT_TRUE(s.WaitForText("Search:")) << s.ScreenText();
    s.Send("fil");
    s.WaitSettled();
  } else if (state == State::Flash) {
    s.Send("\r");
    // The row of c.zip turns light red while it flashes.
    ASSERT_TRUE(s.WaitUntil([&] { return s.Cell(1, 3).fg == console::BlinkCol; }, 3000))
        << "the flash was not seen";
  }
  s.Kill(sig);
  EXPECT_EQ(s.WaitExit(), 128 + sig);
  ExpectRestored(s);
  const std::string after = Get();
  // The pick under way when the signal came is written whole or not at all.
  EXPECT_TRUE(after == picked || after == picked + Pick('c')) << after;
}

std::string SignalCaseName(const testing::TestParamInfo<SignalCase>& info) {
  const char* sig = info.param.sig == SIGTERM ? "Term" : info.param.sig == SIGHUP ? "Hup" : "Int";
  const char* state = info.param.state == State::Browsing       ? "Browsing"
                      : info.param.state == State::SearchPrompt ? "SearchPrompt"
                                                                : "Flash";
  return std::string(sig) + "While" + state;
}

INSTANTIATE_TEST_SUITE_P(
    SignalsAndStates, EndingSignal,
    testing::Values(SignalCase{SIGTERM, State::Browsing}, SignalCase{SIGHUP, State::Browsing},
                    SignalCase{SIGINT, State::Browsing}, SignalCase{SIGTERM, State::SearchPrompt},
                    SignalCase{SIGHUP, State::SearchPrompt},
                    SignalCase{SIGINT, State::SearchPrompt}, SignalCase{SIGTERM, State::Flash},
                    SignalCase{SIGHUP, State::Flash}, SignalCase{SIGINT, State::Flash}),
    SignalCaseName);

double ChildCpuSeconds() {
  rusage use{};
  getrusage(RUSAGE_CHILDREN, &use);
  return static_cast<double>(use.ru_utime.tv_sec + use.ru_stime.tv_sec) +
         static_cast<double>(use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1e6;
}

TEST_F(Faults, ClosedTerminalEndsTheRunAtOnceWithoutSpinning) {
  const double cpu_before = ChildCpuSeconds();
  PtySession s(XovOptions(Run()));
  ASSERT_TRUE(WaitBrowsing(s));
  const std::string picked = std::string(kServer) + Pick('a');
  ASSERT_TRUE(PickAndWait(s, picked));
  s.CloseMaster();
  EXPECT_EQ(s.WaitExit(2000), 128 + SIGHUP);
  // A program that spun on the dead terminal would have burnt its time.
  EXPECT_LT(ChildCpuSeconds() - cpu_before, 1.5);
  EXPECT_EQ(Get(), picked);
}

// The program under an address-space limit its tree cannot fit in.
class OutOfMemory : public WithSuiteDir<OutOfMemory> {
 protected:
  static void SetUpTestSuite() {
    if (SanitizerBuild()) return;
    WriteNumberedIndex(MakeSuiteDir().File("big.txt"), 1000000);
  }
};

TEST_F(OutOfMemory, EndsWithCode203AndItsLineOnTheUsersScreen) {
  if (SanitizerBuild())
    GTEST_SKIP() << "AddressSanitizer reserves more address space than any ulimit -v allows";
  TempDir cwd;
  // About 40 MB: ample for the program and its libraries, far too little
  // for a million entries.
  PtySession s(XovOptions(
      {cwd.Path(), {dir_->File("big.txt")}, "xterm-256color", 80, 25, "ulimit -v 40000"}));
  EXPECT_EQ(s.WaitExit(20000), 203) << s.ScreenText();
  ExpectRestored(s);
  EXPECT_NE(s.ScreenText().find("203"), std::string::npos) << s.ScreenText();
  EXPECT_EQ(s.ScreenText().find("Xov v0.9"), std::string::npos) << "the browser never started";
  EXPECT_EQ(ReadWhole(cwd.File("FILES.GET")), kNoServer);
}

// A memory request refused at any point of the start (the terminal's
// description read, curses setting the screen up, the index's buffer):
// the run ends with the one-line report and 203, or, where the program can
// do without that memory, browses as usual; it never crashes.
TEST_F(Faults, MemoryRefusedAtStartEndsWith203OrIsDoneWithout) {
  if (SanitizerBuild()) GTEST_SKIP() << "AddressSanitizer takes over the memory requests itself";
  bool some_ended = false;
  for (bool from_then_on : {false, true}) {
    for (int nth = 1; nth <= 12; ++nth) {
      SCOPED_TRACE(testing::Message() << "request " << nth << (from_then_on ? " on" : " alone"));
      XovRun run = Run();
      run.env = {{"LD_PRELOAD", BuiltProgram("liballoc_fail_shim.so")},
                 {"XOV_FAIL_ALLOC", std::to_string(nth)}};
      if (from_then_on) run.env.emplace_back("XOV_FAIL_ALLOC_ON", "1");
      PtySession s(XovOptions(run));
      const std::string report = "Runtime error 203: out of memory.";
      const auto reported = [&] { return s.ScreenText().find(report) != std::string::npos; };
      ASSERT_TRUE(s.WaitUntil([&] { return reported() || StatusShown(s); }, 10000))
          << s.ScreenText();
      if (!reported()) {
        ASSERT_TRUE(WaitBrowsing(s)) << s.ScreenText();
        QuitNormally(s);
        continue;
      }
      ASSERT_EQ(s.WaitExit(), 203) << s.ScreenText();
      ExpectRestored(s);
      EXPECT_EQ(s.ScreenText().find("Xov v0.9"), std::string::npos) << "the browser never started";
      some_ended = true;
    }
  }
  // Refused from the first request on, nothing can start.
  EXPECT_TRUE(some_ended);
}

// A terminating signal while a big index loads on threads, most of whose
// time goes into linking its many small blocks: the run ends with the
// signal's code and the terminal restored (how soon is bench_signals').
TEST(LoadSignal, ATerminatingSignalDuringALongLinkEndsTheRunRestored) {
  TempDir dir;
  {
    std::string index;
    constexpr int kDirs = 600000;
    for (int i = 0; i < kDirs; ++i) index += "d" + std::to_string(i) + "/\n";
    index += "\n";
    for (int i = 0; i < kDirs; ++i)
      index += "d" + std::to_string(i) + ":\n" + IndexFile("f.txt", 1, "x", "\n") + "\n";
    WriteWhole(dir.File("00index.txt"), index);
  }
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(sig);
    PtySession s(XovIn(dir, {"00index.txt"}));
    ASSERT_TRUE(s.WaitForText("Parsing index file...", 10000)) << s.ScreenText();
    s.Kill(sig);
    EXPECT_EQ(s.WaitExit(10000), 128 + sig);
    ExpectRestored(s);
  }
}

}  // namespace
}  // namespace xov::e2e::robust
