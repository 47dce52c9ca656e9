// The program inside a real tmux: what it writes there, and the picture a
// tmux client shows, cell for cell the picture of the program run straight
// in the outer terminal. And where the terminal cannot be known to erase
// in colour, the blanks go out as written spaces, as ever.
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "console/colours.h"
#include "harness/xov_launcher.h"

namespace xov::e2e {
namespace {

// A whole blank row written out as spaces: what curses sends for a blank
// row of the blue background when it may not erase in colour.
const std::string kWrittenBlankRow(80, ' ');

std::string Tmux() {
  for (const char* p : {"/usr/bin/tmux", "/usr/local/bin/tmux", "/bin/tmux"})
    if (access(p, X_OK) == 0) return p;
  return {};
}

std::string Quoted(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// A tmux server of the test's own (its own socket and configuration, no
// status line), ended with the test.
class TmuxServer {
 public:
  TmuxServer(const TempDir& dir, const std::string& inner_term)
      : tmux_(Tmux()), socket_(dir.File("tmux.sock")), conf_(dir.File("tmux.conf")) {
    WriteWhole(conf_, "set -g status off\nset -g escape-time 0\nset -g default-terminal " +
                          inner_term + "\n");
  }
  ~TmuxServer() { Run("kill-server 2>/dev/null"); }
  TmuxServer(const TmuxServer&) = delete;
  TmuxServer& operator=(const TmuxServer&) = delete;

  // Runs a tmux command against this server; true when it succeeded.
  bool Run(const std::string& command) const {
    std::string line = "env -u TMUX LC_ALL=C.UTF-8 " + Quoted(tmux_) + " -S " + Quoted(socket_) +
                       " -f " + Quoted(conf_) + " " + command;
    return std::system(line.c_str()) == 0;
  }
  // A client attached to the server's session, in a terminal of `term`.
  PtyOptions Client(const std::string& term) const {
    return PtyOptions{
        {tmux_, "-S", socket_, "-f", conf_, "attach"}, term, 80, 25, "", {{"TMUX", ""}}};
  }

 private:
  std::string tmux_, socket_, conf_;
};

// Every cell the same to the eye: the character and its background
// everywhere, the foreground and attributes of every cell that shows a
// glyph (an erased blank may keep the terminal's default foreground, which
// no one sees), and the cursor.
void ExpectSamePicture(const PtySession& want, const PtySession& got, const std::string& step) {
  int mismatches = 0;
  for (int row = 1; row <= want.Rows() && mismatches < 5; ++row) {
    for (int col = 1; col <= want.Cols() && mismatches < 5; ++col) {
      CellInfo w = want.Cell(col, row), g = got.Cell(col, row);
      bool same = w.ch == g.ch && w.bg == g.bg &&
                  (w.ch == U' ' || (w.fg == g.fg && w.bold == g.bold && w.reverse == g.reverse));
      if (!same) {
        ++mismatches;
        ADD_FAILURE() << step << ": cell " << col << "," << row << " straight "
                      << static_cast<unsigned>(w.ch) << " fg " << w.fg << " bg " << w.bg
                      << ", through tmux " << static_cast<unsigned>(g.ch) << " fg " << g.fg
                      << " bg " << g.bg << "\nstraight:\n"
                      << want.ScreenText() << "through tmux:\n"
                      << got.ScreenText();
      }
    }
  }
  EXPECT_EQ(want.CursorPos(), got.CursorPos()) << step;
}

struct Step {
  const char* what;
  const char* key;
};

// Moves, a directory opened, a pick with its flash, the help window over
// the list and closed again, the way back, the ends of the list.
const Step kSteps[] = {
    {"Down", keys::kDown}, {"Enter on os2", keys::kEnter}, {"Down", keys::kDown},
    {"Down", keys::kDown}, {"Down", keys::kDown},          {"Enter on a file", keys::kEnter},
    {"F1", keys::kF1},     {"a key closes the help", "x"}, {"Backspace", keys::kBackspace},
    {"End", keys::kEnd},   {"PgUp", keys::kPgUp},          {"Home", keys::kHome},
};

struct TmuxCase {
  const char* inner_term;     // tmux's default-terminal: TERM in the pane
  const char* straight_term;  // the terminal the straight run is compared with
};

class ThroughTmux : public testing::TestWithParam<TmuxCase> {};

TEST_P(ThroughTmux, SamePictureForFewerBytes) {
  ASSERT_FALSE(Tmux().empty()) << "tmux is not installed (./build.sh test installs it)";
  TempDir straight_dir, tmux_dir;
  TmuxServer server(tmux_dir, GetParam().inner_term);
  // The pane starts the program once its output is piped to a file, so
  // that file holds every byte it writes to tmux.
  std::string out = tmux_dir.File("pane.out"), go = tmux_dir.File("go");
  std::string start = "while [ ! -e " + Quoted(go) + " ]; do sleep 0.02; done; cd " +
                      Quoted(tmux_dir.Path()) + " && LC_ALL=C.UTF-8 exec " +
                      Quoted(BuiltProgram("xov")) + " " + Quoted(SampleIndex());
  ASSERT_TRUE(server.Run("new-session -d -x 80 -y 25 " + Quoted(start)));
  ASSERT_TRUE(server.Run("pipe-pane -O " + Quoted("cat > " + Quoted(out))));
  WriteWhole(go, "");

  PtySession straight(XovIn(straight_dir, {SampleIndex()}, 80, 25, GetParam().straight_term));
  ASSERT_TRUE(WaitBrowsing(straight)) << straight.ScreenText();
  PtySession client(server.Client("xterm-256color"));
  ASSERT_TRUE(WaitBrowsing(client)) << client.ScreenText();

  // The first screen as the program wrote it into tmux: blank runs of the
  // blue background erased, not written; a few bytes for what takes 6 KB
  // in spaces.
  std::string first = ReadWhole(out).value_or("");
  std::printf("%s in tmux: the first screen in %zu bytes\n", GetParam().inner_term, first.size());
  EXPECT_EQ(first.find(kWrittenBlankRow), std::string::npos);
  EXPECT_LT(first.size(), 3000u);

  ExpectSamePicture(straight, client, "first screen");
  for (const Step& step : kSteps) {
    straight.Send(step.key);
    client.Send(step.key);
    straight.WaitSettled(300, 5000);
    client.WaitSettled(300, 5000);
    ExpectSamePicture(straight, client, step.what);
  }
  QuitNormally(straight);
  client.Send(keys::kEsc);
  client.WaitSettled(300, 5000);
}

INSTANTIATE_TEST_SUITE_P(Terminals, ThroughTmux,
                         testing::Values(TmuxCase{"tmux-256color", "xterm-256color"},
                                         TmuxCase{"screen", "screen"}),
                         [](const testing::TestParamInfo<TmuxCase>& info) {
                           return TermTestName(info.param.inner_term);
                         });

// A pane of tmux is told apart by its session: the tmux server TMUX names
// must have started it. Here the test process stands in for that server
// (it started the program's session), so a TMUX naming this process is a
// pane, one naming another process is not, and neither GNU screen nor a
// terminal without TMUX ever is.
struct EraseCase {
  const char* name;
  const char* term;
  const char* tmux;  // the TMUX variable; "self" names this process
  bool erases;
};

class BackgroundErase : public testing::TestWithParam<EraseCase> {};

TEST_P(BackgroundErase, OnlyWhereTheTerminalIsKnownToFillInColour) {
  const EraseCase& c = GetParam();
  std::string tmux = c.tmux;
  if (tmux == "self") tmux = "/tmp/tmux-0/default," + std::to_string(getpid()) + ",0";
  TempDir dir;
  XovRun run{dir.Path(), {SampleIndex()}, c.term};
  run.env = {{"TMUX", tmux}, {"STY", ""}};
  PtySession s(XovOptions(run));
  ASSERT_TRUE(WaitBrowsing(s)) << s.ScreenText();
  bool written = s.Output().find(kWrittenBlankRow) != std::string::npos;
  EXPECT_EQ(written, !c.erases) << s.Output().size() << " bytes";
  // The picture is the one any way: the blank rows blue to the edge.
  ExpectBackground(s, s.Rows() - 1, 1, 80, console::Back);
  QuitNormally(s);
}

INSTANTIATE_TEST_SUITE_P(
    Terminals, BackgroundErase,
    testing::Values(EraseCase{"TmuxPane", "tmux-256color", "self", true},
                    EraseCase{"TmuxPaneScreenName", "screen-256color", "self", true},
                    EraseCase{"TmuxPaneEightColours", "screen", "self", true},
                    EraseCase{"AnotherServersPane", "tmux-256color", "/tmp/tmux-0/default,1,0",
                              false},
                    EraseCase{"NoTmux", "tmux-256color", "", false},
                    EraseCase{"PlainScreen", "screen-256color", "", false},
                    EraseCase{"MalformedTmux", "tmux-256color", "garbage", false}),
    [](const testing::TestParamInfo<EraseCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace xov::e2e
