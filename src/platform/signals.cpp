// Signal handlers and their flags; everything in a handler is
// async-signal-safe (atomics, write, tcsetattr, signal, raise).
#include "platform/signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace xov::platform {
namespace {

// Handlers record ordinary signals in atomics and put a byte in a pipe, which wakes a poll in
// normal code that then collects the flags. Fatal signals instead write out the prepared bytes and
// terminal mode, then die by the default action. The atomics must be lock-free, since a handler
// that interrupts a lock's holder would wait forever.
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);

std::atomic<int> termination{0};
std::atomic<bool> resized{false}, suspended{false}, continued{false};
int wake_pipe[2] = {-1, -1};

// Crash restore, prepared while the terminal starts.
char crash_bytes[256];
std::atomic<size_t> crash_len{0};
termios crash_mode;
int crash_fd = -1;
std::atomic<bool> crash_armed{false};

constexpr int kTerminating[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int kFatal[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGQUIT};

void Wake() {
  // The interrupted code may be about to read errno, which write can change.
  int saved = errno;
  if (wake_pipe[1] >= 0) {
    ssize_t n = write(wake_pipe[1], "", 1);
    (void)n;  // a full pipe is already awake
  }
  errno = saved;
}

void OnTerminate(int sig) {
  int none = 0;
  // Swaps only from 0: SIGINT followed by SIGTERM stays SIGINT.
  termination.compare_exchange_strong(none, sig);
  Wake();
}

void OnFlag(int sig) {
  if (sig == SIGWINCH) resized = true;
  if (sig == SIGTSTP) suspended = true;
  if (sig == SIGCONT) continued = true;
  Wake();
}

void OnFatal(int sig) {
  if (crash_armed) {
    ssize_t n = write(crash_fd, crash_bytes, crash_len);
    (void)n;
    tcsetattr(crash_fd, TCSANOW, &crash_mode);
  }
  // With the default action back, raise ends the process under the original signal, and its parent
  // sees the true cause.
  signal(sig, SIG_DFL);
  raise(sig);
}

void Handle(int sig, void (*handler)(int), int flags) {
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sa.sa_handler = handler;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = flags;
  sigaction(sig, &sa, nullptr);
}

}  // namespace

void InstallSignalHandlers() {
  if (wake_pipe[0] < 0) {
    // Without a pipe both ends stay -1, which Wake and DrainSignalWake check for; the flags still
    // work.
    if (pipe2(wake_pipe, O_NONBLOCK | O_CLOEXEC) != 0) wake_pipe[0] = wake_pipe[1] = -1;
  }
  for (int sig : kTerminating) Handle(sig, OnTerminate, SA_RESTART);
  for (int sig : {SIGWINCH, SIGTSTP, SIGCONT}) Handle(sig, OnFlag, SA_RESTART);
  // A second fault of the same kind inside OnFatal meets the default action instead of looping.
  for (int sig : kFatal) Handle(sig, OnFatal, SA_NODEFER | SA_RESETHAND);
}

int PendingTermination() {
  return termination;
}

bool TakeResize() {
  return resized.exchange(false);
}
bool TakeSuspend() {
  return suspended.exchange(false);
}
bool TakeContinue() {
  return continued.exchange(false);
}

int SignalWakeFd() {
  return wake_pipe[0];
}

void DrainSignalWake() {
  char buf[64];
  // The read end is non-blocking, so an empty pipe ends the loop instead of hanging it.
  while (wake_pipe[0] >= 0 && read(wake_pipe[0], buf, sizeof buf) > 0) {
  }
}

void ArmCrashRestore(int fd, std::string_view bytes, const termios& mode) {
  // Disarmed while the data changes, so that a crash midway does not use a half-written copy.
  crash_armed = false;
  size_t n = bytes.size() < sizeof crash_bytes ? bytes.size() : sizeof crash_bytes;
  std::memcpy(crash_bytes, bytes.data(), n);
  crash_len = n;
  crash_mode = mode;
  crash_fd = fd;
  crash_armed = true;
}

void DisarmCrashRestore() {
  crash_armed = false;
}

void StopSelf() {
  // With OnFlag still installed, the raise below would only set the flag and not stop the process.
  Handle(SIGTSTP, SIG_DFL, 0);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(SIGTSTP);  // stops here until SIGCONT
  Handle(SIGTSTP, OnFlag, SA_RESTART);
}

}  // namespace xov::platform
