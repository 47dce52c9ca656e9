// Program entry: the fixed run order from the command line to the exit code,
// and the one place that turns every early end into its message and code.
#include <csignal>
#include <cstdio>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "browser/list_view.h"
#include "browser/status_line.h"
#include "console/colours.h"
#include "console/keyboard.h"
#include "console/screen.h"
#include "index/input.h"
#include "index/parser.h"
#include "platform/terminal.h"
#include "shell/command_line.h"
#include "shell/load_meter.h"
#include "shell/selection_file.h"
#include "tree/item.h"

namespace xov::shell {
namespace {

tree::RootO Root;
index::InputO F00;
std::unique_ptr<platform::Terminal> Term;

void Print(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

// Leaves the full-screen mode so that a message after it lands on the
// user's own screen.
void RestoreTerminal() {
  console::DetachPlatform();
  Term.reset();
}

// Every early end is thrown as an EarlyEnd and printed once, in Run, after
// the terminal has been given back.
void ProgInit(const std::vector<std::string>& params) {
  auto read = ReadCommandLine(params);
  if (auto* end = std::get_if<EarlyEnd>(&read)) throw *end;
  const StartValues& start = std::get<StartValues>(read);
  BaseDir = start.BaseDir;

  // OpenFiles: the base name, the index, then (with a terminal to browse on)
  // the selection file.
  if (auto end = CheckBaseName(start.IndexName)) throw *end;
  if (!F00.Open(start.IndexName)) throw Usage(UsageCannotOpen);
  if (std::string problem = platform::TerminalProblem(); !problem.empty())
    throw EarlyEnd{"Error: " + problem + "\r\n", 1};
  if (!PrepareSelectionFile(start.ServerLine))
    throw EarlyEnd{"Error: Could not open or create the file: FILES.GET\r\n", 1};

  try {
    Term = platform::Terminal::Start();
  } catch (const std::runtime_error& e) {
    throw EarlyEnd{std::string("Error: ") + e.what() + "\r\n", 1};
  }
  console::AttachPlatform(*Term);
  console::Addr = 0;
  console::HideCursor();
  console::TextColor(console::White);
  console::TextBackground(console::Back);
  console::ClrScr();
  console::GoToXY(30, 12);
  console::WriteStr("Parsing index file...");
  console::ShowScr();
  browser::SStr.clear();
  browser::Quit = false;
}

void ProgDone() {
  CloseSelectionFile();
  console::TextColor(console::LightGray);
  console::TextBackground(console::Black);
  console::ClrScr();
  console::ShowScr();
  console::CrtGotoXY(1, console::ScrRows());
  console::ShowCursor();
  RestoreTerminal();
}

int Run(const std::vector<std::string>& params) {
  try {
    // However the run ends, FILES.GET is closed and the terminal given back
    // before a handler below prints anything.
    struct EndOfRun {
      ~EndOfRun() {
        CloseSelectionFile();
        RestoreTerminal();
      }
    } end_of_run;

    ProgInit(params);
    try {
      index::InitRoot(Root, F00, LoadMeter());
    } catch (const index::FormatError& e) {
      throw EarlyEnd{index::FormatErrorText(e), 1};
    }
    browser::InstallPresenter(AppendSelection);
    browser::Status.Init();
    Root.Select();
    Root.Done();
    ProgDone();
    return 0;
  } catch (const EarlyEnd& e) {
    Print(e.text);
    return e.exit_code;
  } catch (const console::Interrupted& i) {
    return 128 + i.signal;
  } catch (const std::bad_alloc&) {
    Print("Runtime error 203: out of memory.\r\n");
    return 203;
  }
}

}  // namespace
}  // namespace xov::shell

int main(int argc, char** argv) {
  // A write past a file-size limit must fail as a write, not kill the run.
  std::signal(SIGXFSZ, SIG_IGN);
  return xov::shell::Run(std::vector<std::string>(argv + 1, argv + argc));
}
