// Signal handling for the full-screen run. The handlers only set flags and
// wake the key wait through a pipe; the terminal acts on the flags outside
// them. Crash signals restore the terminal from bytes prepared beforehand
// and then take their default action.
#pragma once

#include <termios.h>

#include <string_view>

namespace xov::platform {

// Installs every handler (idempotent). Must precede curses' start-up, which
// leaves alone the signals that already have a handler.
void InstallSignalHandlers();

// The first SIGINT, SIGTERM or SIGHUP received, or 0. It stays pending.
int PendingTermination();

// One-shot flags: true once after the signal arrived.
bool TakeResize();    // SIGWINCH
bool TakeSuspend();   // SIGTSTP
bool TakeContinue();  // SIGCONT

// Readable whenever a handled signal has arrived; poll it beside the input.
int SignalWakeFd();
void DrainSignalWake();

// What a crash writes to `fd` and the terminal mode it sets there before the
// process dies. Bytes beyond the buffer's room are cut.
void ArmCrashRestore(int fd, std::string_view bytes, const termios& mode);
void DisarmCrashRestore();

// Stops the process as Ctrl-Z asks, and returns once it is continued.
void StopSelf();

}  // namespace xov::platform
