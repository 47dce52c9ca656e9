// Program entry: the fixed run order from the command line to the exit code,
// and the one place that turns every early end into its message and code.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "browser/list_view.h"
#include "browser/marks.h"
#include "browser/picks.h"
#include "browser/presenter.h"
#include "browser/session.h"
#include "browser/status_line.h"
#include "console/colours.h"
#include "console/encoding.h"
#include "console/keyboard.h"
#include "console/screen.h"
#include "index/input.h"
#include "index/parser.h"
#include "platform/terminal.h"
#include "selection/selection_file.h"
#include "shell/command_line.h"
#include "shell/load_meter.h"
#include "shell/reason_line.h"
#include "tree/item.h"

namespace xov::shell {
namespace {

tree::RootO Root;
index::InputO F00;
selection::SelectionFile Sf;
std::unique_ptr<platform::Terminal> Term;
std::string IndexName;  // as the command line gives it, for the messages

void Print(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

constexpr std::string_view kOutOfMemory = "Runtime error 203: out of memory.\r\n";

// Memory ran out inside curses' start, which would end the run itself.
void EndOutOfMemory() {
  Print(kOutOfMemory);
  std::_Exit(203);
}

// Memory that runs out where no handler is (the initialisers of the
// program's globals, before main) ends the run as it does anywhere else;
// the report goes out with write, which takes no memory.
[[noreturn]] void OnTerminate() {
  if (std::exception_ptr e = std::current_exception()) {
    try {
      std::rethrow_exception(e);
    } catch (const std::bad_alloc&) {
      ssize_t n = ::write(STDOUT_FILENO, kOutOfMemory.data(), kOutOfMemory.size());
      (void)n;
      std::_Exit(203);
    } catch (...) {
    }
  }
  std::abort();
}
// Installed before the other globals are made (a lower priority number
// comes first).
struct InstallOnTerminate {
  InstallOnTerminate() { std::set_terminate(OnTerminate); }
} install_on_terminate __attribute__((init_priority(101)));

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

  // The index's base name and the index itself first, then, with a terminal
  // to browse on, the selection file: a run that stops at the command line,
  // at the index or for want of a terminal leaves FILES.GET untouched.
  if (auto end = CheckBaseName(start.IndexName)) throw *end;
  IndexName = start.IndexName;
  if (!F00.Open(start.IndexName)) {
    EarlyEnd end = Usage(UsageKind::CannotOpen);
    std::string reason = OpenFailureReason(start.IndexName);
    if (!reason.empty()) end.text += ReasonLine(start.IndexName, reason);
    throw end;
  }
  platform::OnStartOutOfMemory(EndOutOfMemory);
  if (std::string problem = platform::TerminalProblem(); !problem.empty())
    throw EarlyEnd{"Error: " + problem + "\r\n", 1};
  if (std::string why = Sf.Prepare(start.ServerLine, start.BaseDir); !why.empty())
    throw EarlyEnd{
        "Error: Could not open or create the file: FILES.GET\r\n" + ReasonLine("FILES.GET", why),
        1};

  try {
    Term = platform::Terminal::Start();
  } catch (const std::runtime_error& e) {
    throw EarlyEnd{std::string("Error: ") + e.what() + "\r\n", 1};
  }
  console::AttachPlatform(*Term);
  console::HideCursor();
  console::TextColor(console::White);
  console::TextBackground(console::Back);
  console::ClrScr();
  console::GoToXY(30, 12);
  console::WriteStr("Parsing index file...");
  console::ShowScr();
  browser::ResetBrowser();
}

void ProgDone() {
  Sf.Close();
  console::TextColor(console::LightGray);
  console::TextBackground(console::Black);
  console::ClrScr();
  console::ShowScr();
  console::CrtGotoXY(1, console::ScrRows());
  RestoreTerminal();
}

int Run(const std::vector<std::string>& params) {
  try {
    // However the run ends, FILES.GET is closed and the terminal given back
    // before a handler below prints anything.
    struct EndOfRun {
      ~EndOfRun() {
        Sf.Close();
        RestoreTerminal();
      }
    } end_of_run;

    ProgInit(params);
    index::LoadResult loaded;
    try {
      console::SetViewEncoding(index::InitRoot(Root, F00, LoadMeter(), {}, &loaded));
    } catch (const index::FormatError& e) {
      throw EarlyEnd{index::FormatErrorText(e), 1};
    }
    // Nothing a listing held is dropped without a word.
    if (loaded.skipped > 0)
      browser::Browser.Notice = {loaded.skipped == 1 ? std::string("Skipped 1 unreadable line:")
                                                     : "Skipped " + std::to_string(loaded.skipped) +
                                                           " unreadable lines; the first:",
                                 loaded.first_skipped};
    // Only a listing's descriptions are dates to order by.
    browser::Browser.DatesOffered = loaded.listing;
    browser::MarkListed(Root, Sf.ListedAtStart(), Sf.BaseDir());
    browser::InstallPresenter([](const tree::FileO& f) {
      return Sf.Append(f, console::ViewEncoding() == console::Encoding::Utf8);
    });
    browser::InstallPickStore([](std::string_view path) { return Sf.Unpick(path); },
                              [](std::vector<std::string>& paths) { return Sf.Picks(paths); },
                              Sf.BaseDir());
    browser::Status.Init();
    Root.Select();
    Root.Done();
    ProgDone();
    return 0;
  } catch (const EarlyEnd& e) {
    Print(e.text);
    return e.exit_code;
  } catch (const index::UnpackError& e) {
    Print("Error: " + IndexName + ": " + e.what() + "\r\n");
    return 1;
  } catch (const console::Interrupted& i) {
    return 128 + i.signal;
  } catch (const std::bad_alloc&) {
    Print(kOutOfMemory);
    return 203;
  }
}

}  // namespace
}  // namespace xov::shell

int main(int argc, char** argv) {
  return xov::shell::Run(std::vector<std::string>(argv + 1, argv + argc));
}
