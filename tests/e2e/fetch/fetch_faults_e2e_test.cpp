// xov-get when things go wrong or a person watches: refused paths (nothing
// written outside the output directory), an interrupted slow transfer and
// the run that resumes it, the progress display on a terminal, and the
// usage and unreadable-file errors.
#include "fetch_fixture.h"
#include "harness/pty_session.h"

namespace xov::e2e {
namespace {

const std::string kHeader = "127.0.0.1:\r\n";

TEST_F(FetchTest, EveryRefusedPathFormIsReportedAndNothingLandsOutside) {
  Serve("/pub/good.txt", "good");
  Serve("/etc/passwd", "server's");
  Serve("/pub/x", "x");
  const std::vector<std::pair<std::string, std::string>> refused = {
      {"/pub/../../etc/passwd", "a \"..\" segment"},
      {"/pub/./x", "a \".\" segment"},
      {"/pub//x", "an empty segment"},
      {"/pub\\..\\x", "a backslash"},
      {"/pub/a\x01"
       "b",
       "a control character (byte 1)"},
      {"/pub/a\x7f", "a control character (byte 127)"},
      {"/link/passwd", "link leads outside the output directory"},
      {"/pub/trap.txt", "pub/trap.txt is a symbolic link"},
  };
  std::string sel = kHeader + EntryLine("/pub/good.txt", "");
  for (const auto& [path, why] : refused) sel += EntryLine(path, "");
  WriteSelection(sel);
  std::string outside = Scratch() + "/outside";
  fs::create_directories(outside);
  fs::create_directories(Out() + "/pub");
  fs::create_directory_symlink(outside, Out() + "/link");
  fs::create_symlink(outside + "/trap.txt", Out() + "/pub/trap.txt");
  Serve("/link/passwd", "through the link");
  Serve("/pub/trap.txt", "through the file link");

  Server server(Server::Ftp, Srv(), Scratch());
  RunResult r = Run({"-o", "out", "-m", "127.0.0.1=" + server.Url()});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(ReadWhole(Out() + "/pub/good.txt"), "good");
  // Each reason stands on its own "refused: " line of the summary.
  size_t summary = r.err.find("Fetched ");
  ASSERT_NE(summary, std::string::npos) << r.err;
  for (const auto& [path, why] : refused) {
    size_t at = r.err.find(why, summary);
    EXPECT_NE(at, std::string::npos) << path << "\n" << r.err;
    if (at == std::string::npos) continue;
    size_t line = r.err.rfind('\n', at);
    line = line == std::string::npos ? 0 : line + 1;
    EXPECT_EQ(r.err.compare(line, 9, "refused: "), 0) << path << "\n" << r.err;
  }
  EXPECT_NE(r.err.find("refused 8"), std::string::npos) << r.err;
  EXPECT_TRUE(fs::is_empty(outside));
  EXPECT_FALSE(fs::exists(Scratch() + "/etc"));
  EXPECT_EQ(FilesBelow(Out()), (std::vector<std::string>{"pub/good.txt"}));
}

// What a .part or a final name can be besides a file or nothing: none of
// them may hang the run, be written through, or stop the others.
TEST_F(FetchTest, PartOrFileThatIsNoPlainFileFailsAndNothingOutsideChanges) {
  for (const char* name : {"fifo", "linked", "dirpart", "dirfile", "good"})
    Serve(std::string("/pub/") + name + ".bin", name);
  std::string sel = kHeader;
  for (const char* name : {"fifo", "linked", "dirpart", "dirfile", "good"})
    sel += EntryLine(std::string("/pub/") + name + ".bin", "");
  WriteSelection(sel);
  std::string victim = Scratch() + "/victim";
  WriteWhole(victim, "untouched");
  fs::create_directories(TempOf("pub/dirpart.bin"));
  fs::create_directories(Out() + "/pub/dirfile.bin");
  ASSERT_EQ(::mkfifo(TempOf("pub/fifo.bin").c_str(), 0644), 0);
  fs::create_hard_link(victim, TempOf("pub/linked.bin"));

  Server server(Server::Ftp, Srv(), Scratch());
  RunResult r = Finished(*Start({"-o", "out", "-m", "127.0.0.1=" + server.Url()}), 15000ms);
  EXPECT_EQ(r.exit_code, 1) << r.err;
  EXPECT_EQ(ReadWhole(Out() + "/pub/good.bin"), "good");
  EXPECT_EQ(ReadWhole(victim), "untouched");
  for (const char* name : {"fifo", "linked", "dirpart", "dirfile"})
    EXPECT_NE(r.err.find(std::string("pub/") + name + ".bin"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("Fetched 1, already here 0, failed 3, refused 1"), std::string::npos)
      << r.err;
  EXPECT_FALSE(fs::exists(Out() + "/pub/fifo.bin"));
  EXPECT_FALSE(fs::exists(Out() + "/pub/linked.bin"));
}

// A mirror's password is masked wherever a URL is shown.
TEST_F(FetchTest, PasswordOfAMirrorIsNeverPrinted) {
  WriteSelection(kHeader + EntryLine("/pub/a.txt", ""));
  std::string port = std::to_string(ClosedPort());  // the transfer fails at once
  std::string url = "ftp://me:s3cret@127.0.0.1:" + port;
  std::string masked = "ftp://me:***@127.0.0.1:" + port;
  RunResult dry = Run({"-n", "-o", "out", "-m", "127.0.0.1=" + url});
  EXPECT_EQ(dry.exit_code, 0) << dry.err;
  EXPECT_EQ(dry.out, masked + "/pub/a.txt -> out/pub/a.txt\n");
  RunResult r = Run({"-o", "out", "-m", "127.0.0.1=" + url});
  EXPECT_EQ(r.exit_code, 1) << r.err;
  EXPECT_NE(r.err.find("failed: " + masked + "/pub/a.txt: "), std::string::npos) << r.err;
  EXPECT_EQ((dry.out + dry.err + r.out + r.err).find("s3cret"), std::string::npos);
}

// A throttled server keeps the transfer going long enough to stop it.
class StopTest : public FetchTest, public ::testing::WithParamInterface<int> {};

TEST_P(StopTest, StopKeepsThePartAndAResumingRunFinishesIt) {
  const int sig = GetParam();
  std::string file = RandomBytes(400000, 8);
  Serve("/pub/slow.bin", file);
  Serve("/pub/never.bin", RandomBytes(400000, 9));
  WriteSelection(kHeader + EntryLine("/pub/slow.bin", "") + EntryLine("/pub/never.bin", ""));
  std::string part = TempOf("pub/slow.bin");
  size_t kept = 0;
  int port = 0;
  {
    Server slow(Server::Ftp, Srv(), Scratch(), 40000);
    port = slow.Port();
    auto p = Start({"-o", "out", "-j", "1", "-m", "127.0.0.1=" + slow.Url()});
    ASSERT_TRUE(WaitFor([&] { return fs::exists(part) && fs::file_size(part) > 20000; }, 15000ms));
    p->Signal(sig);
    RunResult r = Finished(*p, 10000ms);
    EXPECT_EQ(r.exit_code, 128 + sig) << r.err;
    EXPECT_NE(r.err.find("stopped 2"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("run again to resume"), std::string::npos) << r.err;
    ASSERT_TRUE(fs::exists(part));
    kept = fs::file_size(part);
    EXPECT_GT(kept, 0u);
    EXPECT_LT(kept, file.size());
    EXPECT_FALSE(fs::exists(Out() + "/pub/slow.bin"));
    EXPECT_FALSE(fs::exists(TempOf("pub/never.bin")));  // never started: nothing left
  }
  // Zeros over what was kept show the next run sends only the rest; the
  // same server (its port too) serves it.
  WriteWhole(part, std::string(kept, '\0'));
  Server fast(Server::Ftp, Srv(), Scratch(), ServerOptions{0, "", port});
  RunResult r = Run({"-o", "out", "-m", "127.0.0.1=" + fast.Url()});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(ReadWhole(Out() + "/pub/slow.bin"), std::string(kept, '\0') + file.substr(kept));
  EXPECT_FALSE(fs::exists(part));
}

// SIGHUP: the terminal closed, an ssh link dropped.
INSTANTIATE_TEST_SUITE_P(Signals, StopTest, ::testing::Values(SIGINT, SIGTERM, SIGHUP),
                         [](const auto& info) {
                           return info.param == SIGINT    ? "Sigint"
                                  : info.param == SIGTERM ? "Sigterm"
                                                          : "Sighup";
                         });

TEST_F(FetchTest, ServerLostMidTransferFailsAfterRetriesAndKeepsTheBytes) {
  Serve("/pub/slow.bin", RandomBytes(400000, 12));
  WriteSelection(kHeader + EntryLine("/pub/slow.bin", ""));
  std::string part = TempOf("pub/slow.bin");
  auto slow = std::make_unique<Server>(Server::Ftp, Srv(), Scratch(), 40000);
  std::string url = slow->Url();
  auto p = Start({"-o", "out", "-m", "127.0.0.1=" + url});
  ASSERT_TRUE(WaitFor([&] { return fs::exists(part) && fs::file_size(part) > 20000; }, 15000ms));
  slow.reset();  // the server goes away; the retries find nobody there
  RunResult r = Finished(*p);
  EXPECT_EQ(r.exit_code, 1) << r.err;
  EXPECT_NE(r.err.find("failed: " + url + "/pub/slow.bin: "), std::string::npos) << r.err;
  ASSERT_TRUE(fs::exists(part));
  EXPECT_GT(fs::file_size(part), 20000u);
  EXPECT_FALSE(fs::exists(Out() + "/pub/slow.bin"));
}

TEST_F(FetchTest, ProgressIsDrawnInPlaceOnATerminal) {
  std::string long_name = "/pub/" + std::string(70, 'n') + "/slow.bin";
  Serve(long_name, RandomBytes(150000, 10));
  Serve("/pub/other.bin", RandomBytes(150000, 11));
  Serve("/pub/small.txt", "s");
  WriteSelection(kHeader + EntryLine(long_name, "") + EntryLine("/pub/other.bin", "") +
                 EntryLine("/pub/small.txt", ""));
  Server slow(Server::Ftp, Srv(), Scratch(), 60000);
  PtyOptions opts;
  opts.argv = {XOV_GET_BINARY, "-o", "out", "-m", "127.0.0.1=" + slow.Url()};
  opts.cwd = Work();
  opts.cols = 60;
  opts.rows = 20;
  PtySession s(opts);
  auto started = std::chrono::steady_clock::now();
  // One line per running download, then the overall line.
  ASSERT_TRUE(s.WaitForText("of 3 files", 10000)) << s.ScreenText();
  ASSERT_TRUE(s.WaitUntil(
      [&] {
        std::string screen = s.ScreenText();
        return screen.find("%") != std::string::npos &&
               screen.find("/slow.bin") != std::string::npos;
      },
      10000))
      << s.ScreenText();
  std::string screen = s.ScreenText();
  EXPECT_NE(screen.find("..."), std::string::npos) << screen;  // the long name cut to fit
  for (int row = 1; row <= s.Rows(); ++row) {
    std::string text = s.RowText(row);
    // Fitting the width: no line wrapped onto the next row, the last column free.
    EXPECT_EQ(text.back(), ' ') << row << ": " << text;
  }
  auto code = s.WaitExit(20000);
  ASSERT_EQ(code, 0) << s.ScreenText();
  double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  // Redrawn in place, at most ten times a second (each redraw erases the block).
  size_t redraws = CountOf(s.Output(), "\x1b[J");
  EXPECT_GT(redraws, 2u);
  EXPECT_LE(redraws, static_cast<size_t>(seconds * 10) + 8) << seconds;
  s.WaitSettled();
  screen = s.ScreenText();
  EXPECT_NE(screen.find("Fetched 3, already here 0, failed 0, refused 0."), std::string::npos)
      << screen;
  EXPECT_EQ(screen.find("of 3 files"), std::string::npos) << screen;  // live lines gone
}

TEST_F(FetchTest, UsageAndUnreadableSelectionEndWithCodeTwoAndOneLine) {
  RunResult bad = Run({"-j", "99"});
  EXPECT_EQ(bad.exit_code, 2);
  EXPECT_EQ(bad.err, "xov-get: -j needs a number from 1 to 16\nTry 'xov-get -h' for help.\n");
  RunResult missing = Run({"none.get"});
  EXPECT_EQ(missing.exit_code, 2);
  EXPECT_EQ(missing.err, "xov-get: cannot read none.get: No such file or directory\n");
  fs::create_directories(Work() + "/dir.get");
  RunResult dir = Run({"dir.get"});
  EXPECT_EQ(dir.exit_code, 2);
  EXPECT_EQ(CountOf(dir.err, "\n"), 1u) << dir.err;
  RunResult help = Run({"-h"});
  EXPECT_EQ(help.exit_code, 0);
  EXPECT_NE(help.out.find("xov-get --index URL [-o DIR]"), std::string::npos);
}

}  // namespace
}  // namespace xov::e2e
