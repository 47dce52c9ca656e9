// The scheduler of the downloads: one multi handle runs up to -j of them,
// failures that can pass wait and go again, and a stop ends them all with
// their temporary files kept.
#include "fetch/transfer_engine.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <deque>
#include <filesystem>
#include <list>
#include <memory>
#include <optional>
#include <stdexcept>

#include "fetch/curl_transfer.h"
#include "fetch/part_file.h"
#include "fetch/url_text.h"

namespace xov::fetch {

namespace {

using Clock = std::chrono::steady_clock;

constexpr int ShortageDelayMs = 200;

// A download holds up to this many descriptors at once: the FTP control and
// data connections, the name lookup's pair, the temporary file, its
// directory and its record.
constexpr long DescriptorsPerTransfer = 7;
constexpr long DescriptorsSpare = 8;  // the library's own, a record being read

// How many downloads the descriptor limit (ulimit -n) leaves room for,
// beside those already open.
int DescriptorRoom(int wanted) {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return wanted;
  long open = 0;
  std::error_code ec;
  for (auto it = std::filesystem::directory_iterator("/proc/self/fd", ec);
       !ec && it != std::filesystem::directory_iterator(); it.increment(ec))
    ++open;
  if (open == 0) open = 3;
  long room =
      (static_cast<long>(limit.rlim_cur) - open - DescriptorsSpare) / DescriptorsPerTransfer;
  return static_cast<int>(std::clamp<long>(room, 1, wanted));
}

// Ties libcurl's global set-up to an object's lifetime; it has to outlive every curl handle.
class CurlGlobal {
 public:
  CurlGlobal() {
    if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
      throw std::runtime_error("the transfer library cannot start");
  }
  ~CurlGlobal() { curl_global_cleanup(); }
};

struct MultiDeleter {
  void operator()(CURLM* m) const { curl_multi_cleanup(m); }
};
// The default not_before is the clock's epoch, so a new job is due at once; only a retry sets a
// later time.
struct Pending {
  size_t job;
  int failures = 0;
  Clock::time_point not_before{};
};

class Engine {
 public:
  Engine(const LocalTree& tree, const Plan& plan, const EngineSettings& settings,
         TransferObserver& observer)
      : tree_(tree),
        plan_(plan),
        jobs_(plan.jobs),
        settings_(settings),
        observer_(observer),
        results_(jobs_.size()),
        parallel_(DescriptorRoom(settings.parallel)),
        multi_(curl_multi_init()) {
    if (!multi_) throw std::runtime_error("the transfer library cannot start");
    for (size_t i = 0; i < jobs_.size(); ++i) queue_.push_back({i});
  }

  std::vector<JobResult> Run(const volatile std::sig_atomic_t& stop) {
    while (stop == 0 && (!queue_.empty() || !active_.empty())) {
      StartWhatFits();
      int running = 0;
      curl_multi_perform(multi_.get(), &running);
      int left = 0;
      while (CURLMsg* msg = curl_multi_info_read(multi_.get(), &left)) {
        if (msg->msg != CURLMSG_DONE) continue;
        for (auto it = active_.begin(); it != active_.end(); ++it) {
          if (it->easy.get() != msg->easy_handle) continue;
          CURLcode code = msg->data.result;
          curl_multi_remove_handle(multi_.get(), it->easy.get());
          // Launch may have taken a failed follow-up out already.
          if (Done(*it, code)) active_.erase(it);
          break;
        }
      }
      ReportProgress();
      // Wait for the network only when no waiting job could start now.
      if (stop == 0 && !CanStart()) curl_multi_poll(multi_.get(), nullptr, 0, 100, nullptr);
    }
    for (Transfer& t : active_) {
      curl_multi_remove_handle(multi_.get(), t.easy.get());
      ClosePart(t.place, t.part);
      Finish(t.job, {Outcome::Stopped, "", 0});
    }
    active_.clear();
    for (const Pending& p : queue_) Finish(p.job, {Outcome::Stopped, "", 0});
    return results_;
  }

 private:
  // Start may put jobs back in the queue: each is taken out before it
  // starts, and the search begins afresh.
  void StartWhatFits() {
    Clock::time_point now = Clock::now();
    while (static_cast<int>(active_.size()) < Parallel()) {
      auto it = std::find_if(queue_.begin(), queue_.end(),
                             [&](const Pending& p) { return p.not_before <= now; });
      if (it == queue_.end()) return;
      Pending p = *it;
      queue_.erase(it);
      Start(p);
    }
  }

  bool CanStart() const {
    if (static_cast<int>(active_.size()) >= Parallel()) return false;
    Clock::time_point now = Clock::now();
    for (const Pending& p : queue_)
      if (p.not_before <= now) return true;
    return false;
  }

  void Start(const Pending& p) {
    const Job& job = jobs_[p.job];
    auto placed = tree_.Place(job.local);
    if (auto* err = std::get_if<PlaceError>(&placed)) return PlaceFailed(p, *err);
    Transfer t;
    t.job = p.job;
    t.failures = p.failures;
    t.url = plan_.Url(job);
    t.pick = job.local;
    t.place = std::move(std::get<FilePlace>(placed));
    struct stat st {};
    if (::fstatat(t.place.dir.Get(), t.place.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
      if (S_ISREG(st.st_mode))
        Finish(p.job, {Outcome::AlreadyHere, "", st.st_size});
      else
        Finish(p.job, {Outcome::Failed, job.local + " is there but is not a file", 0});
      return;
    }
    // Two names whose temporary names meet wait for each other rather than
    // write into one file.
    if (TemporaryFileInUse(t.place)) return Postpone(p.job, p.failures);
    auto part = OpenPart(t.place);
    if (auto* err = std::get_if<PlaceError>(&part)) return PlaceFailed(p, *err);
    t.part = std::move(std::get<UniqueFd>(part));
    t.offset = PartSize(t.part);
    // Kept bytes are continued only when their record says they are this
    // pick's, from this source; the server is asked first whether its file
    // is still the version they are of.
    std::optional<ResumeRecord> record;
    if (t.offset > 0) record = ReadRecord(t.place);
    if (record && record->pick == job.local && record->url == WithoutPassword(t.url) &&
        record->validator.Known()) {
      t.probe = true;
      t.expected = record->validator;
    } else if (t.offset > 0) {
      if (!DropPart(t.place, t.part)) {
        Finish(p.job, {Outcome::Failed, "cannot remove " + PartShown(t.place), 0});
        return;
      }
      return Start(p);
    }
    active_.push_back(std::move(t));
    Launch(active_.back());
  }

  bool TemporaryFileInUse(const FilePlace& place) const {
    std::string temp = TempName(place.name);
    struct stat dir {};
    if (active_.empty() || ::fstat(place.dir.Get(), &dir) != 0) return false;
    for (const Transfer& a : active_) {
      struct stat other {};
      if (TempName(a.place.name) == temp && ::fstat(a.place.dir.Get(), &other) == 0 &&
          other.st_dev == dir.st_dev && other.st_ino == dir.st_ino)
        return true;
    }
    return false;
  }

  // Sets up and adds a transfer of active_ (list nodes stay put: curl
  // keeps this address); on failure it is taken out again.
  void Launch(Transfer& a) {
    if (!SetUpTransfer(a,
                       {settings_.connect_timeout_s, settings_.stall_time_s, settings_.ca_file}) ||
        curl_multi_add_handle(multi_.get(), a.easy.get()) != CURLM_OK) {
      ClosePart(a.place, a.part);
      Finish(a.job, {Outcome::Failed, "the transfer library cannot start", 0});
      for (auto it = active_.begin(); it != active_.end(); ++it)
        if (&*it == &a) {
          active_.erase(it);
          break;
        }
    }
  }

  // Running short of descriptors while others run: wait for them to end,
  // not counted as a failure.
  void PlaceFailed(const Pending& p, const PlaceError& err) {
    if (err.refused) return Finish(p.job, {Outcome::Refused, err.reason, 0});
    if (err.error == EMFILE || err.error == ENFILE || err.error == ENOMEM) {
      if (!active_.empty()) return Postpone(p.job, p.failures);
      if (p.failures + 1 <= settings_.retries) return Postpone(p.job, p.failures + 1);
    }
    Finish(p.job, {Outcome::Failed, err.reason, 0});
  }

  void Postpone(size_t job, int failures) {
    queue_.push_back({job, failures, Clock::now() + std::chrono::milliseconds(ShortageDelayMs)});
  }

  // False when the transfer goes on (the probe led to the download).
  bool Done(Transfer& t, CURLcode code) {
    if (t.probe) return Probed(t, code);
    if (code == CURLE_OK && t.write_error.empty() && t.refusal.empty() && t.restart.empty()) {
      int64_t size = PartSize(t.part);
      int64_t want = t.offset > 0 ? t.expected.size : t.seen.size;
      if (want >= 0 && size != want) {
        Retry(t,
              "the server sent " + std::to_string(size) + " of " + std::to_string(want) + " bytes",
              true);
        return true;
      }
      std::string error = CommitPart(t.place, t.part);
      if (!error.empty()) {
        Retry(t, error, false);
        return true;
      }
      Finish(t.job, {Outcome::Fetched, "", size});
      return true;
    }
    // Fetched again from the start, not counted as a failure; the kept
    // bytes go at once, so a stop before the new start leaves none.
    if (ResumeRefused(t, code) && DropPart(t.place, t.part)) {
      queue_.push_front({t.job, t.failures});
      return true;
    }
    if (LocalShortage(t, code) && active_.size() > 1) {
      ClosePart(t.place, t.part);
      Postpone(t.job, t.failures);
      return true;
    }
    Retry(t, FailureReason(t, code), Transient(t, code));
    return true;
  }

  // The server's answer on the file the kept bytes are of: fetch it again,
  // name them, or fetch the rest.
  bool Probed(Transfer& t, CURLcode code) {
    bool failed = code != CURLE_OK || !t.refusal.empty();
    if (failed && Transient(t, code)) {
      Retry(t, FailureReason(t, code), true);
      return true;
    }
    // A server that will not be asked (no HEAD, say) gives no validator:
    // the file comes again from the start, and the download says why if
    // it fails too.
    Validator now = failed ? Validator{} : ProbedValidator(t);
    ResumeRecord record{t.pick, WithoutPassword(t.url), t.expected};
    switch (DecideResume(record, t.pick, t.url, t.offset, now)) {
      case ResumeStep::Restart:
        if (!DropPart(t.place, t.part)) {
          Retry(t, "cannot remove " + PartShown(t.place), false);
          return true;
        }
        queue_.push_front({t.job, t.failures});
        return true;
      case ResumeStep::Complete: {
        std::string error = CommitPart(t.place, t.part);
        if (!error.empty()) {
          Retry(t, error, false);
          return true;
        }
        Finish(t.job, {Outcome::Fetched, "", now.size});
        return true;
      }
      case ResumeStep::Continue:
        break;
    }
    t.probe = false;
    t.expected = now;
    Launch(t);
    return false;
  }

  void Retry(Transfer& t, const std::string& reason, bool transient) {
    ClosePart(t.place, t.part);
    if (transient && t.failures + 1 <= settings_.retries) {
      queue_.push_back({t.job, t.failures + 1,
                        Clock::now() + std::chrono::milliseconds(settings_.retry_delay_ms)});
      return;
    }
    Finish(t.job, {Outcome::Failed, reason, 0});
  }

  void Finish(size_t job, JobResult result) {
    // Stored by job index, so the results keep the jobs' order whatever order the downloads end
    // in.
    results_[job] = result;
    observer_.Finished(jobs_[job], results_[job]);
  }

  void ReportProgress() {
    std::vector<RunningTransfer> running;
    for (const Transfer& t : active_) {
      double rate = 0;
      curl_off_t speed = 0;
      if (curl_easy_getinfo(t.easy.get(), CURLINFO_SPEED_DOWNLOAD_T, &speed) == CURLE_OK)
        rate = static_cast<double>(speed);
      // curl counts only this attempt's bytes, so the resumed offset is added to both figures: 300
      // bytes on disk and 700 to come show a total of 1000. An unknown total stays -1.
      running.push_back(
          {jobs_[t.job].local, t.offset + t.now, t.total >= 0 ? t.offset + t.total : -1, rate});
    }
    observer_.Progress(running);
  }

  int Parallel() const { return parallel_; }

  CurlGlobal global_;
  const LocalTree& tree_;
  const Plan& plan_;
  const std::vector<Job>& jobs_;
  EngineSettings settings_;
  TransferObserver& observer_;
  std::vector<JobResult> results_;
  int parallel_;
  std::unique_ptr<CURLM, MultiDeleter> multi_;
  std::deque<Pending> queue_;
  std::list<Transfer> active_;
};

}  // namespace

std::vector<JobResult> RunTransfers(const LocalTree& tree, const Plan& plan,
                                    const EngineSettings& settings, TransferObserver& observer,
                                    const volatile std::sig_atomic_t& stop) {
  return Engine(tree, plan, settings, observer).Run(stop);
}

}  // namespace xov::fetch
