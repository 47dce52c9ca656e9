// Signals kept off a helper thread while it is made, so that every signal
// goes to the program's own thread, which checks for them.
#pragma once

#include <pthread.h>
#include <signal.h>

namespace xov::index {

// While it lives, the calling thread takes no signals; threads made then
// inherit that mask.
class SignalsBlocked {
 public:
  SignalsBlocked() {
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &old_);
  }
  ~SignalsBlocked() { pthread_sigmask(SIG_SETMASK, &old_, nullptr); }
  SignalsBlocked(const SignalsBlocked&) = delete;
  SignalsBlocked& operator=(const SignalsBlocked&) = delete;

 private:
  sigset_t old_;
};

}  // namespace xov::index
