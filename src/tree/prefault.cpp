// The helper thread: a queue of ranges, each faulted in with
// MADV_POPULATE_WRITE, which makes the pages present and writable without
// writing to them (so it can never race with the load's own writes). The
// thread takes no signals, and a child after fork starts afresh.
#include "tree/prefault.h"

#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>

#include <cerrno>
#include <deque>

namespace xov::tree {

namespace {

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif

struct Job {
  const void* owner;
  char* p;
  size_t n;
};

struct Worker {
  pthread_mutex_t mu = PTHREAD_MUTEX_INITIALIZER;
  pthread_cond_t wake = PTHREAD_COND_INITIALIZER;
  pthread_cond_t done = PTHREAD_COND_INITIALIZER;
  std::deque<Job> jobs;
  const void* in_hand = nullptr;
  bool started = false;
  bool unusable = false;  // no thread, or a kernel without the call
};

Worker& TheWorker() {
  // Never destroyed: the thread may still run while the process ends.
  static Worker* w = [] {
    auto* worker = new Worker;
    pthread_atfork([] { pthread_mutex_lock(&TheWorker().mu); },
                   [] { pthread_mutex_unlock(&TheWorker().mu); },
                   [] {
                     // The thread is not in the child: start again, empty.
                     Worker& me = TheWorker();
                     me.jobs.clear();
                     me.in_hand = nullptr;
                     me.started = false;
                     // The conditions still count the parent's waiting
                     // thread, which a signal would wait for forever.
                     pthread_cond_init(&me.wake, nullptr);
                     pthread_cond_init(&me.done, nullptr);
                     pthread_mutex_unlock(&me.mu);
                   });
    return worker;
  }();
  return *w;
}

void* Run(void*) {
  Worker& w = TheWorker();
  pthread_mutex_lock(&w.mu);
  for (;;) {
    while (w.jobs.empty()) pthread_cond_wait(&w.wake, &w.mu);
    Job job = w.jobs.front();
    w.jobs.pop_front();
    w.in_hand = job.owner;
    pthread_mutex_unlock(&w.mu);
    bool failed = madvise(job.p, job.n, MADV_POPULATE_WRITE) != 0 && errno == EINVAL;
    pthread_mutex_lock(&w.mu);
    if (failed) w.unusable = true;
    w.in_hand = nullptr;
    pthread_cond_broadcast(&w.done);
  }
}

// Starts the thread with every signal blocked, so that signals still go
// to the program's own thread. Called with the lock held.
void Start(Worker& w) {
  w.started = true;
  sigset_t all, old;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &old);
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
  pthread_attr_setstacksize(&attr, 64 * 1024);
  pthread_t thread;
  if (pthread_create(&thread, &attr, Run, nullptr) != 0) w.unusable = true;
  pthread_attr_destroy(&attr);
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
}

}  // namespace

void Prefault(const void* owner, char* p, size_t n) {
  Worker& w = TheWorker();
  pthread_mutex_lock(&w.mu);
  if (!w.started) Start(w);
  if (!w.unusable) {
    w.jobs.push_back({owner, p, n});
    pthread_cond_signal(&w.wake);
  }
  pthread_mutex_unlock(&w.mu);
}

void ForgetPrefaults(const void* owner) {
  Worker& w = TheWorker();
  pthread_mutex_lock(&w.mu);
  for (auto it = w.jobs.begin(); it != w.jobs.end();)
    it = it->owner == owner ? w.jobs.erase(it) : it + 1;
  while (w.in_hand == owner) pthread_cond_wait(&w.done, &w.mu);
  pthread_mutex_unlock(&w.mu);
}

}  // namespace xov::tree
