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

// Ends of the run that skip the browser: a message for standard output and
// the exit code. Thrown from any stage, caught once in Run.
struct EarlyExit {
  std::string text;
  int code;
};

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

StartValues ProgInit(const std::vector<std::string>& params) {
  auto read = ReadCommandLine(params);
  if (auto* end = std::get_if<EarlyEnd>(&read)) throw EarlyExit{end->text, end->exit_code};
  StartValues start = std::get<StartValues>(read);
  BaseDir = start.BaseDir;

  // OpenFiles: the base name, the index, then (with a terminal to browse on)
  // the selection file.
  if (auto end = CheckBaseName(start.IndexName)) throw EarlyExit{end->text, end->exit_code};
  if (!F00.Open(start.IndexName)) {
    EarlyEnd end = Usage(UsageCannotOpen);
    throw EarlyExit{end.text, end.exit_code};
  }
  if (!platform::HaveTerminal())
    throw EarlyExit{"Error: Xov needs a terminal: standard input and output must be one.\r\n", 1};
  if (!PrepareSelectionFile(start.ServerLine))
    throw EarlyExit{"Error: Could not open or create the file: FILES.GET\r\n", 1};

  try {
    Term = platform::Terminal::Start();
  } catch (const std::runtime_error& e) {
    CloseSelectionFile();
    throw EarlyExit{std::string("Error: ") + e.what() + "\r\n", 1};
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
  return start;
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
    ProgInit(params);
    try {
      index::InitRoot(Root, F00, LoadMeter());
    } catch (const index::FormatError& e) {
      CloseSelectionFile();
      RestoreTerminal();
      throw EarlyExit{index::FormatErrorText(e), 1};
    }
    browser::InstallPresenter(AppendSelection);
    browser::Status.Init();
    Root.Select();
    Root.Done();
    ProgDone();
    return 0;
  } catch (const EarlyExit& e) {
    Print(e.text);
    return e.code;
  } catch (const console::Interrupted& i) {
    CloseSelectionFile();
    RestoreTerminal();
    return 128 + i.signal;
  } catch (const std::bad_alloc&) {
    CloseSelectionFile();
    RestoreTerminal();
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
