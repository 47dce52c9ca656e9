// FILES.GET: what the preparation makes of the file found, the entry lines,
// appends that fail and those that race, and a file taken away mid-run.
#include "selection/selection_file.h"
#include "selection_fixture.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "selection/selection_format.h"
#include "tree/item.h"

namespace xov::selection {
namespace {

using SelectionFileTest = SelectionFixture;

const std::string Z(1, CtrlZ);
const std::string Long300 = "host:" + std::string(295, 'x');

struct PrepCase {
  const char* what;
  std::optional<std::string> before;  // nothing: no file
  std::string server_line;
  std::string after;
};

const PrepCase PrepCases[] = {
    {"no file", std::nullopt, "host:", "host:\r\n"},
    {"no file, no pair", std::nullopt, "Unspecified FTP server:", "Unspecified FTP server:\r\n"},
    {"empty file", "", "host:", "host:\r\n"},
    {"last header matches", "host:\r\n/a;b\r\n", "host:", "host:\r\n/a;b\r\n"},
    {"last of several matches", "old:\r\n/a;b\r\nhost:\r\n/c;d\r\n",
     "host:", "old:\r\n/a;b\r\nhost:\r\n/c;d\r\n"},
    {"an earlier one matches", "host:\r\n/a;b\r\nold:\r\n",
     "host:", "host:\r\n/a;b\r\nold:\r\nhost:\r\n"},
    {"trailing blanks", "host:   \r\n", "host:", "host:   \r\n"},
    {"comment", "host:  ;note\r\n", "host:", "host:  ;note\r\n"},
    {"other capitals", "HOST:\r\n", "host:", "HOST:\r\nhost:\r\n"},
    {"empty line hides a differing header", "host:\r\n\r\nold:\r\n",
     "host:", "host:\r\n\r\nold:\r\n"},
    {"empty line hides a matching header", "old:\r\n\r\nhost:\r\n",
     "host:", "old:\r\n\r\nhost:\r\nhost:\r\n"},
    {"a;b:c is no header", "h:\r\na;b:c\r\n", "h:", "h:\r\na;b:c\r\n"},
    {"a:b;c is header a:b", "h:\r\na:b;c\r\n", "a:b", "h:\r\na:b;c\r\n"},
    {"a:b;c differs from h:", "h:\r\na:b;c\r\n", "h:", "h:\r\na:b;c\r\nh:\r\n"},
    // A last line ended by LF alone is ended by CR LF first: a header
    // written right after the LF would be read as part of that line.
    {"LF alone is no line end", "old:\nhost:\n", "host:", "old:\nhost:\n\r\nhost:\r\n"},
    {"CR alone is a line end", "host:\r/a;b\r", "host:", "host:\r/a;b\r"},
    {"a line keeps 255 characters", Long300 + "\r\n", Long300.substr(0, 255), Long300 + "\r\n"},
    {"Ctrl-Z at the end is cut", "host:\r\n/a;b\r\n" + Z, "host:", "host:\r\n/a;b\r\n"},
    {"Ctrl-Z cut before the header", "old:\r\n" + Z, "host:", "old:\r\nhost:\r\n"},
    {"Ctrl-Z after the last line end, twice", "host:\r\n" + Z + Z, "host:", "host:\r\n"},
    {"a file of Ctrl-Z alone", Z, "host:", "host:\r\n"},
    {"Ctrl-Z after a last LF", "old:\n" + Z, "host:", "old:\n\r\nhost:\r\n"},
    // Anywhere else a Ctrl-Z is a character of its line: nothing is cut,
    // nothing after it hidden.
    {"Ctrl-Z starting a line with text after it", "old:\r\n" + Z + "host:\r\n",
     "host:", "old:\r\n" + Z + "host:\r\nhost:\r\n"},
    {"Ctrl-Z inside a line hides no later header", "old:\r\n/a;b" + Z + "c\r\nhost:\r\n",
     "host:", "old:\r\n/a;b" + Z + "c\r\nhost:\r\n"},
    {"Ctrl-Z ending an unended last line", "old:\r\n/a;b" + Z,
     "host:", "old:\r\n/a;b" + Z + "\r\nhost:\r\n"},
    {"Ctrl-Z in a header", "ho" + Z + "st:\r\n", "ho" + Z + "st:", "ho" + Z + "st:\r\n"},
    {"Ctrl-Z with text after it stays", "host:\r\n" + Z + std::string(200, 'j'),
     "host:", "host:\r\n" + Z + std::string(200, 'j')},
    {"Ctrl-Z with text after it, header after all", "old:\r\n" + Z + std::string(200, 'j'),
     "host:", "old:\r\n" + Z + std::string(200, 'j') + "\r\nhost:\r\n"},
    {"unended last line is ended before the header", "old:\r\n/a;b",
     "host:", "old:\r\n/a;b\r\nhost:\r\n"},
};

TEST_F(SelectionFileTest, PreparationTable) {
  for (const PrepCase& c : PrepCases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(path_);
    if (c.before) WriteWhole(path_, *c.before);
    ASSERT_EQ(sf_.Prepare(c.server_line, "", path_), "");
    sf_.Close();
    EXPECT_EQ(ReadWhole(path_), c.after);
  }
}

// A pick holding byte 26 in its name or description, as an index may
// give it, is kept whole by every later run, and so are the picks after it.
TEST_F(SelectionFileTest, PicksHoldingCtrlZSurviveLaterRuns) {
  tree::RootO root;
  root.AddFile("bad.zip", "Text before" + Z + "after", 1);
  root.AddFile("ba" + Z + "d.zip", "", 1);
  root.AddFile("z.zip", Z, 1);
  root.AddFile("good.zip", "after them", 1);
  const std::string want = "h:\r\n" + EntryLine("/pub/bad.zip", "Text before" + Z + "after") +
                           EntryLine("/pub/ba" + Z + "d.zip", "") + EntryLine("/pub/z.zip", Z) +
                           EntryLine("/pub/good.zip", "after them");
  ASSERT_EQ(sf_.Prepare("h:", "/pub", path_), "");
  for (tree::FileP f = root.FileF(); f; f = f->NextFile()) ASSERT_EQ(sf_.Append(*f), "");
  ASSERT_EQ(ReadWhole(path_), want) << "written as the index holds them";
  for (int run = 0; run < 3; ++run) {
    SCOPED_TRACE(run);
    ASSERT_EQ(sf_.Prepare("h:", "/pub", path_), "");
    sf_.Close();
    EXPECT_EQ(ReadWhole(path_), want);
  }
  // Under another server too: only the new header follows.
  ASSERT_EQ(sf_.Prepare("other:", "/pub", path_), "");
  EXPECT_EQ(ReadWhole(path_), want + "other:\r\n");
}

// Lines go to the file when written, not when it is closed.
TEST_F(SelectionFileTest, EveryLineIsOnDiskAtOnce) {
  tree::RootO root;
  root.AddFile("a.zip", "first", 1);
  ASSERT_EQ(sf_.Prepare("h:", "", path_), "");
  EXPECT_EQ(ReadWhole(path_), "h:\r\n");
  ASSERT_EQ(sf_.Append(*root.FileF()), "");
  EXPECT_EQ(ReadWhole(path_), "h:\r\n" + EntryLine("/a.zip", "first"));
}

// A pick after a last line that lacks its line end starts a line of its own.
TEST_F(SelectionFileTest, PickAfterAnUnendedLineStartsItsOwnLine) {
  tree::RootO root;
  root.AddFile("a.zip", "first", 1);
  WriteWhole(path_, "h:\r\n/old;x");
  ASSERT_EQ(sf_.Prepare("h:", "", path_), "");
  EXPECT_EQ(ReadWhole(path_), "h:\r\n/old;x") << "nothing written before a pick";
  ASSERT_EQ(sf_.Append(*root.FileF()), "");
  ASSERT_EQ(sf_.Append(*root.FileF()), "");
  const std::string entry = EntryLine("/a.zip", "first");
  EXPECT_EQ(ReadWhole(path_), "h:\r\n/old;x\r\n" + entry + entry);
}

// Two runs for different servers on one file, and lines another program
// adds between picks: each pick lands under its own run's header, on a line
// of its own, and nobody's line is changed.
TEST_F(SelectionFileTest, PicksBetweenOtherWritersLandUnderTheirOwnHeader) {
  tree::RootO root;
  root.AddFile("a.zip", "first", 1);
  const std::string entry = EntryLine("/a.zip", "first");
  SelectionFile other;
  ASSERT_EQ(sf_.Prepare("h:", "", path_), "");
  ASSERT_EQ(other.Prepare("o:", "", path_), "");
  ASSERT_EQ(sf_.Append(*root.FileF()), "");
  ASSERT_EQ(other.Append(*root.FileF()), "");
  ASSERT_EQ(sf_.Append(*root.FileF()), "");
  ASSERT_EQ(sf_.Append(*root.FileF()), "");
  EXPECT_EQ(ReadWhole(path_),
            "h:\r\no:\r\nh:\r\n" + entry + "o:\r\n" + entry + "h:\r\n" + entry + entry);

  struct Case {
    const char* what;
    std::string added;  // by another program between two picks
    std::string kept;   // what stays of it
  } cases[] = {
      {"a line without its end", "; hand no end", "; hand no end\r\n"},
      {"an end-of-file mark", Z, ""},
      {"another server's group", "x:\r\n/x/a.zip ;x\r\n", "x:\r\n/x/a.zip ;x\r\nh:\r\n"},
      {"a line of this server", "/b.zip ;b\r\n", "/b.zip ;b\r\n"},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(sf_.Prepare("h:", "", path_), "");
    WriteWhole(path_, "h:\r\n" + entry);
    ASSERT_EQ(sf_.Prepare("h:", "", path_), "");
    ASSERT_EQ(sf_.Append(*root.FileF()), "");
    const int fd = ::open(path_.c_str(), O_WRONLY | O_APPEND);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, c.added.data(), c.added.size()), static_cast<ssize_t>(c.added.size()));
    ::close(fd);
    ASSERT_EQ(sf_.Append(*root.FileF()), "");
    EXPECT_EQ(ReadWhole(path_), "h:\r\n" + entry + entry + c.kept + entry) << c.what;
  }
}

// A name of `n` characters for a path of `len` characters after `prefix`.
std::string NameFor(size_t len, size_t prefix) {
  return std::string(len - prefix, 'n');
}

// The lines are spelt out here, not made with EntryLine: this is the test
// that pins the column rule EntryLine itself follows.
TEST_F(SelectionFileTest, EntryLines) {
  tree::RootO root;
  root.AddDir("util", "tools");
  tree::DirP util = root.DirF();
  util->AddDir("arc", "archivers");
  tree::DirP arc = util->DirF();
  const struct {
    const char* base_dir;
    tree::DirP dir;
    std::string name;
    const char* desc;
    std::string want;
  } cases[] = {
      {"", &root, "a.zip", "root file", "/a.zip" + std::string(33, ' ') + ";root file"},
      {"/pub", &root, "a.zip", "", "/pub/a.zip" + std::string(29, ' ') + ";"},
      {"/pub/os2", util, "zip.zip", "Info-ZIP",
       "/pub/os2/util/zip.zip" + std::string(18, ' ') + ";Info-ZIP"},
      {"", arc, "x", "deep", "/util/arc/x" + std::string(28, ' ') + ";deep"},
      {"", util, NameFor(38, 6), "38", "/util/" + NameFor(38, 6) + " ;38"},
      {"", util, NameFor(39, 6), "39", "/util/" + NameFor(39, 6) + ";39"},
      {"", util, NameFor(40, 6), "40", "/util/" + NameFor(40, 6) + ";40"},
      {"/b", util, NameFor(300, 8), "300", "/b/util/" + NameFor(300, 8) + ";300"},
      {"/pub/os2", util, "desc:colon", "has: a colon; and semi",
       "/pub/os2/util/desc:colon" + std::string(15, ' ') + ";has: a colon; and semi"},
  };
  std::string want = "h:\r\n";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.dir->AddFile(c.name, c.desc, 1);
    // The file ends under h: already, so only the base directory changes.
    ASSERT_EQ(sf_.Prepare("h:", c.base_dir, path_), "");
    ASSERT_EQ(sf_.Append(*c.dir->FileL()), "");
    want += c.want + "\r\n";
    EXPECT_EQ(ReadWhole(path_), want);
  }
  // The same pick twice gives the line twice.
  const auto& last = cases[std::size(cases) - 1];
  ASSERT_EQ(sf_.Append(*last.dir->FileL()), "");
  EXPECT_EQ(ReadWhole(path_), want + last.want + "\r\n");
}

TEST_F(SelectionFileTest, NotARegularFileFailsAtOnce) {
  const std::string not_regular = "not a regular file";
  const struct {
    const char* what;
    void (*make)(const std::string& path);
    std::string why;
  } fixtures[] = {
      {"directory", [](const std::string& p) { ASSERT_EQ(::mkdir(p.c_str(), 0777), 0); },
       std::strerror(EISDIR)},
      {"FIFO", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0666), 0); }, not_regular},
      {"character device",
       [](const std::string& p) { ASSERT_EQ(::symlink("/dev/zero", p.c_str()), 0); }, not_regular},
      {"null device", [](const std::string& p) { ASSERT_EQ(::symlink("/dev/null", p.c_str()), 0); },
       not_regular},
  };
  for (const auto& f : fixtures) {
    SCOPED_TRACE(f.what);
    std::filesystem::remove_all(path_);
    f.make(path_);
    EXPECT_EQ(sf_.Prepare("h:", "", path_), f.why);
    // Nothing was written into a directory of that name either.
    if (std::filesystem::is_directory(path_)) {
      EXPECT_TRUE(std::filesystem::is_empty(path_));
    }
  }
  EXPECT_EQ(sf_.Prepare("h:", "", dir_.File("missing/FILES.GET")), std::strerror(ENOENT));
}

TEST_F(SelectionFileTest, AppendAfterCloseFailsAndWritesNothing) {
  tree::RootO root;
  root.AddFile("a.zip", "d", 1);
  ASSERT_EQ(sf_.Prepare("h:", "", path_), "");
  sf_.Close();
  sf_.Close();
  EXPECT_NE(sf_.Append(*root.FileF()), "");
  EXPECT_EQ(ReadWhole(path_), "h:\r\n");
}

// Runs `body` in a child process and returns what it wrote to `out`; the
// child's exit code must be 0.
std::string InChild(void (*body)(int out, const std::string& path), const std::string& path) {
  int pipe_fds[2];
  if (::pipe(pipe_fds) != 0) return "pipe failed";
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(pipe_fds[0]);
    body(pipe_fds[1], path);
    ::_exit(0);
  }
  ::close(pipe_fds[1]);
  std::string got;
  char buf[512];
  for (ssize_t n; (n = ::read(pipe_fds[0], buf, sizeof buf)) > 0;) got.append(buf, n);
  ::close(pipe_fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
  return got;
}

void Report(int out, const std::string& text) {
  const std::string line = text + "\n";
  if (::write(out, line.data(), line.size()) < 0) ::_exit(3);
}

// Under a file-size limit: first no room at all, then room for part of the
// line, then the limit lifted. Reports each reason and whether the file
// kept its content.
// The preparation has SIGXFSZ ignored, so a write past the limit fails.
void AppendUnderSizeLimit(int out, const std::string& path) {
  tree::RootO root;
  root.AddFile("a.zip", "a description long enough", 1);
  SelectionFile sf;
  if (sf.Prepare("h:", "", path) != "" || sf.Append(*root.FileF()) != "") ::_exit(2);
  const std::string before = *ReadWhole(path);
  rlimit original{};
  ::getrlimit(RLIMIT_FSIZE, &original);
  for (rlim_t room : {rlim_t{0}, rlim_t{10}}) {
    rlimit lim = original;
    lim.rlim_cur = before.size() + room;
    if (::setrlimit(RLIMIT_FSIZE, &lim) != 0) ::_exit(4);
    Report(out, sf.Append(*root.FileF()));
    Report(out, ReadWhole(path) == before ? "unchanged" : "changed");
  }
  ::setrlimit(RLIMIT_FSIZE, &original);
  Report(out, "after: " + sf.Append(*root.FileF()));
  sf.Close();
}

TEST_F(SelectionFileTest, FailedWriteLeavesFileAsItWasAndLaterAppendsWork) {
  const std::string too_large = std::strerror(EFBIG);
  EXPECT_EQ(InChild(AppendUnderSizeLimit, path_),
            too_large + "\nunchanged\n" + too_large + "\nunchanged\nafter: \n");
  const std::string entry = EntryLine("/a.zip", "a description long enough");
  EXPECT_EQ(ReadWhole(path_), "h:\r\n" + entry + entry);
}

// Runs `body(i)` for i from 0 to n - 1, each in a child process. Every
// child calls the `start` it is given once set up, which returns only when
// all of them have got there, so that what follows runs in all at once. The
// child's exit code is what `body` returns; it must be 0. `meanwhile` runs
// here once all are set, before they are let go.
using Racer = std::function<int(int i, const std::function<void()>& start)>;

void RunTogether(int n, const Racer& body, const std::function<void()>& meanwhile = {}) {
  int ready[2], start[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(start), 0);
  std::vector<pid_t> kids;
  for (int i = 0; i < n; ++i) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::close(ready[0]);
      ::close(start[1]);
      ::_exit(body(i, [&] {
        char c = 'r';
        if (::write(ready[1], &c, 1) != 1) ::_exit(4);
        while (::read(start[0], &c, 1) > 0) {
        }
      }));
    }
    kids.push_back(pid);
  }
  ::close(ready[1]);
  ::close(start[0]);
  int arrived = 0;
  char c;
  while (arrived < n && ::read(ready[0], &c, 1) == 1) ++arrived;
  EXPECT_EQ(arrived, n);
  if (meanwhile) meanwhile();
  ::close(start[1]);  // all at once
  ::close(ready[0]);
  for (pid_t pid : kids) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }
}

// Starts under a file-size limit of nothing, for each file found: reports
// the reason given and what became of the file.
void PrepareWithNoRoom(int out, const std::string& path) {
  rlimit original{};
  ::getrlimit(RLIMIT_FSIZE, &original);
  rlimit none = original;
  none.rlim_cur = 0;
  for (const char* before : {"(none)", "", "old:\r\n"}) {
    std::filesystem::remove(path);
    if (std::string(before) != "(none)") WriteWhole(path, before);
    SelectionFile sf;
    if (::setrlimit(RLIMIT_FSIZE, &none) != 0) ::_exit(4);
    const std::string why = sf.Prepare("h:", "", path);
    ::setrlimit(RLIMIT_FSIZE, &original);
    Report(out, why + " -> " + ReadWhole(path).value_or("(none)"));
  }
}

// A file the start made and could not write its header into is taken away
// again; one that was there before stays as it was.
TEST_F(SelectionFileTest, AFileMadeAndNotWritableIsRemovedAgain) {
  const std::string too_large = std::strerror(EFBIG);
  EXPECT_EQ(InChild(PrepareWithNoRoom, path_),
            too_large + " -> (none)\n" + too_large + " -> \n" + too_large + " -> old:\r\n\n");
}

constexpr int RaceLines = 1000;

TEST_F(SelectionFileTest, TwoWritersAtOnceGiveWholeLines) {
  ASSERT_EQ(sf_.Prepare("h:", "", path_), "");
  sf_.Close();
  RunTogether(2, [&](int i, const std::function<void()>& start) {
    const char* tag = i == 0 ? "left.zip" : "right.zip";
    tree::RootO root;
    for (int j = 0; j < RaceLines; ++j) root.AddFile(tag, std::to_string(j), 1);
    SelectionFile sf;
    if (sf.Prepare("h:", "", path_) != "") return 2;
    start();
    for (tree::FileP f = root.FileF(); f; f = f->NextFile()) {
      if (sf.Append(*f) != "") return 3;
    }
    return 0;
  });

  std::istringstream lines(*ReadWhole(path_));
  std::string line;
  ASSERT_TRUE(std::getline(lines, line));
  EXPECT_EQ(line, "h:\r");
  int next_left = 0, next_right = 0;
  while (std::getline(lines, line)) {
    const bool left = line.rfind("/left.zip", 0) == 0;
    int& next = left ? next_left : next_right;
    const std::string name = left ? "/left.zip" : "/right.zip";
    ASSERT_EQ(line, name + std::string(39 - name.size(), ' ') + ";" + std::to_string(next) + "\r");
    ++next;
  }
  EXPECT_EQ(next_left, RaceLines);
  EXPECT_EQ(next_right, RaceLines);
}

constexpr int Racers = 6;
constexpr int Rounds = 40;

// Programs started at the same instant: one header between them, whether
// the file is missing or ends under another server.
TEST_F(SelectionFileTest, PreparationsAtOnceWriteOneHeader) {
  const struct {
    const char* what;
    std::optional<std::string> before;
  } starts[] = {{"no file", std::nullopt}, {"another server's file", "old:\r\n/a;b\r\n"}};
  for (const auto& f : starts) {
    SCOPED_TRACE(f.what);
    for (int round = 0; round < Rounds; ++round) {
      std::filesystem::remove(path_);
      if (f.before) WriteWhole(path_, *f.before);
      RunTogether(Racers, [&](int, const std::function<void()>& start) {
        SelectionFile sf;
        start();
        return sf.Prepare("h:", "", path_) == "" ? 0 : 2;
      });
      ASSERT_EQ(ReadWhole(path_), f.before.value_or("") + "h:\r\n") << "round " << round;
    }
  }
}

// A lock some other program never lets go of delays the start and a pick
// for a while but stops neither.
TEST_F(SelectionFileTest, ALockHeldForeverStopsNothing) {
  WriteWhole(path_, "old:\r\n");
  const int holder = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(holder, 0);
  ASSERT_EQ(::flock(holder, LOCK_EX), 0);
  tree::RootO root;
  root.AddFile("a.zip", "d", 1);
  EXPECT_EQ(sf_.Prepare("h:", "", path_), "");
  EXPECT_EQ(sf_.Append(*root.FileF()), "");
  EXPECT_EQ(ReadWhole(path_), "old:\r\nh:\r\n" + EntryLine("/a.zip", "d"));
  ::close(holder);
}

// Programs that each find the file gone at their next pick make it again
// with one header between them.
TEST_F(SelectionFileTest, PicksAtOnceIntoARemovedFileWriteOneHeader) {
  for (int round = 0; round < Rounds; ++round) {
    RunTogether(
        Racers,
        [&](int i, const std::function<void()>& start) {
          tree::RootO root;
          root.AddFile("f" + std::to_string(i) + ".zip", "", 1);
          SelectionFile sf;
          if (sf.Prepare("h:", "", path_) != "") return 2;
          start();
          return sf.Append(*root.FileF()) == "" ? 0 : 3;
        },
        [&] { std::filesystem::remove(path_); });
    const std::string got = ReadWhole(path_).value_or("(no file)");
    ASSERT_EQ(got.rfind("h:\r\n", 0), 0u) << got;
    EXPECT_EQ(got.find("h:\r\n", 1), std::string::npos) << "round " << round << ": " << got;
    EXPECT_EQ(got.size(), 4 + Racers * EntryLine("/f0.zip", "").size()) << got;
  }
}

TEST_F(SelectionFileTest, FileTakenAwayWhileBrowsingIsMadeAgain) {
  tree::RootO root;
  root.AddFile("a.zip", "one", 1);
  root.AddFile("b.zip", "two", 1);
  const std::string one = EntryLine("/a.zip", "one");
  const std::string two = EntryLine("/b.zip", "two");
  const tree::FileO& a = *root.FileF();
  const tree::FileO& b = *root.FileL();

  ASSERT_EQ(sf_.Prepare("h:", "", path_), "");
  ASSERT_EQ(sf_.Append(a), "");
  ASSERT_EQ(::unlink(path_.c_str()), 0);
  ASSERT_EQ(sf_.Append(b), "");
  EXPECT_EQ(ReadWhole(path_), "h:\r\n" + two);

  // Renamed away: the old file keeps its lines, the name gets a new file.
  const std::string old = dir_.File("FILES.OLD");
  ASSERT_EQ(::rename(path_.c_str(), old.c_str()), 0);
  ASSERT_EQ(sf_.Append(a), "");
  EXPECT_EQ(ReadWhole(old), "h:\r\n" + two);
  EXPECT_EQ(ReadWhole(path_), "h:\r\n" + one);

  // Replaced by a file that already ends under the same header.
  WriteWhole(old, "h:\r\n/x;y\r\n");
  ASSERT_EQ(::rename(old.c_str(), path_.c_str()), 0);
  ASSERT_EQ(sf_.Append(b), "");
  EXPECT_EQ(ReadWhole(path_), "h:\r\n/x;y\r\n" + two);

  // A directory in its place fails the append; once it is gone, the next
  // append works again.
  ASSERT_EQ(::unlink(path_.c_str()), 0);
  ASSERT_EQ(::mkdir(path_.c_str(), 0777), 0);
  EXPECT_NE(sf_.Append(a), "");
  ASSERT_EQ(::rmdir(path_.c_str()), 0);
  ASSERT_EQ(sf_.Append(a), "");
  EXPECT_EQ(ReadWhole(path_), "h:\r\n" + one);
}

}  // namespace
}  // namespace xov::selection
