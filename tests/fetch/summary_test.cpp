// The closing summary and the exit code it leads to.
#include "fetch/summary.h"

#include <gtest/gtest.h>

namespace xov::fetch {
namespace {

// Results are matched to jobs by position, so a test using this plan gives the result for a first
// and the one for b second.
Plan TwoJobs() {
  Plan p;
  p.AddFile("ftp://h/a", "a");
  p.AddFile("http://m/b", "b");
  return p;
}

TEST(Summary, CountsAndEachFailureWithItsUrlAndReason) {
  Plan p = TwoJobs();
  p.AddFile("ftp://h/c", "c");
  p.problems.push_back({ProblemKind::Refused, "refused: /../x (line 4): a \"..\" segment"});
  p.problems.push_back(
      {ProblemKind::NoServer, "not fetched: /y (line 1): listed before any server header"});
  // The results are for a, b and c in that order. Refused comes to 2 because c's result and the
  // refused entry in problems are counted together, while the NoServer problem makes the 1 not
  // fetched.
  std::vector<JobResult> r = {{Outcome::Failed, "550 No such file", 0},
                              {Outcome::Fetched, "", 10},
                              {Outcome::Refused, "c is a symbolic link", 0}};
  std::string text = SummaryText(p, r);
  // A failed job is named by its URL, a refused one by its local path; the problems follow with
  // their own text.
  EXPECT_EQ(text,
            "Fetched 1, already here 0, failed 1, refused 2, not fetched 1.\n"
            "failed: ftp://h/a: 550 No such file\n"
            "refused: c: c is a symbolic link\n"
            "refused: /../x (line 4): a \"..\" segment\n"
            "not fetched: /y (line 1): listed before any server header\n");
  EXPECT_EQ(ExitCode(Count(p, r), 0), 1);
}

TEST(Summary, PasswordInAUrlIsNeverShown) {
  Plan p;
  p.AddFile("ftp://me:s3cret@h:2121/pub/a", "pub/a");
  // Here the @ belongs to the path, after the host, so there is no password to mask and the URL
  // must appear whole.
  p.AddFile("http://h/x@y", "x@y");
  std::vector<JobResult> r = {{Outcome::Failed, "530 Login incorrect.", 0},
                              {Outcome::Failed, "HTTP 404", 0}};
  std::string text = SummaryText(p, r);
  EXPECT_EQ(text.find("s3cret"), std::string::npos) << text;
  EXPECT_NE(text.find("failed: ftp://me:***@h:2121/pub/a: 530 Login incorrect.\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("failed: http://h/x@y: HTTP 404\n"), std::string::npos) << text;
}

// Paths, reasons and problems may come from FILES.GET or a server: none of
// their control bytes reaches the terminal.
TEST(Summary, ControlBytesAreReplaced) {
  Plan p;
  p.AddFile("ftp://h/\x1b[2J", "\x1b[2J");
  p.AddFile("ftp://h/b", "b\x07");
  p.problems.push_back({ProblemKind::Refused, "refused: /\x1b]2;x (line 3): a \"..\" segment"});
  std::vector<JobResult> r = {{Outcome::Failed, "550 \x1b[1m", 0},
                              {Outcome::Refused, "b\x07 is a symbolic link", 0}};
  std::string text = SummaryText(p, r);
  // The line feed is the one control byte allowed, as it ends the summary's own lines. The cast
  // matters where char is signed: bytes from 128 up would be negative and fail the comparison with
  // 32.
  for (char c : text)
    EXPECT_TRUE(c == '\n' || (static_cast<unsigned char>(c) >= 32 && c != 127))
        << static_cast<int>(c) << " in\n"
        << text;
  EXPECT_NE(text.find("refused: b?: b? is a symbolic link\n"), std::string::npos) << text;
}

TEST(Summary, ExitCodes) {
  Plan p = TwoJobs();
  std::vector<JobResult> good = {{Outcome::Fetched, "", 1}, {Outcome::AlreadyHere, "", 1}};
  EXPECT_EQ(ExitCode(Count(p, good), 0), 0);
  // A signal decides the code even when all jobs went well: 128 plus its number, so 130 for SIGINT
  // (2) and 143 for SIGTERM (15).
  EXPECT_EQ(ExitCode(Count(p, good), SIGINT), 130);
  EXPECT_EQ(ExitCode(Count(p, good), SIGTERM), 143);
  // A stopped job makes the code 1 even with no signal given.
  std::vector<JobResult> stopped = {{Outcome::Fetched, "", 1}, {Outcome::Stopped, "", 0}};
  EXPECT_EQ(ExitCode(Count(p, stopped), 0), 1);
  EXPECT_NE(SummaryText(p, stopped).find("stopped 1"), std::string::npos);
  // A problem alone, without any job, is enough for code 1, while a plan with nothing in it gives
  // 0.
  Plan only_problem;
  only_problem.problems.push_back({ProblemKind::Unread, "not read: line 2"});
  EXPECT_EQ(ExitCode(Count(only_problem, {}), 0), 1);
  EXPECT_EQ(ExitCode(Count(Plan{}, {}), 0), 0);
}

TEST(Summary, NotesComeLast) {
  Plan p;
  p.notes.push_back("give the server with -m");
  std::string text = SummaryText(p, {});
  // With no stopped jobs and no problems, the first line leaves out "stopped" and "not fetched";
  // the other four counts stay even at 0.
  EXPECT_EQ(text, "Fetched 0, already here 0, failed 0, refused 0.\ngive the server with -m\n");
}

}  // namespace
}  // namespace xov::fetch
