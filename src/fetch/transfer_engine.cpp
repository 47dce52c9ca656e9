// One curl easy handle per running download, driven by one multi handle.
#include "fetch/transfer_engine.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <deque>
#include <list>
#include <memory>
#include <stdexcept>

namespace xov::fetch {

namespace {

using Clock = std::chrono::steady_clock;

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
struct EasyDeleter {
  void operator()(CURL* e) const { curl_easy_cleanup(e); }
};

struct Pending {
  size_t job;
  int failures = 0;
  Clock::time_point not_before{};
};

struct Transfer {
  Pending pending;
  std::unique_ptr<CURL, EasyDeleter> easy;
  FilePlace place;
  Fd part;
  int64_t offset = 0;  // bytes the .part held when this attempt began
  int64_t now = 0;     // bytes of this attempt
  int64_t total = -1;  // bytes this attempt will bring, when known
  bool checked_range = false;
  std::string last_reply;  // the server's last 4xx or 5xx reply
  std::string write_error;
  char errbuf[CURL_ERROR_SIZE] = {};
};

std::string PartName(const std::string& name) {
  return name + ".part";
}

size_t OnWrite(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  size_t n = size * count;
  if (!t->checked_range) {
    t->checked_range = true;
    long code = 0;
    curl_easy_getinfo(t->easy.get(), CURLINFO_RESPONSE_CODE, &code);
    // An HTTP server that ignores the range sends the whole file: start over.
    if (t->offset > 0 && code == 200) {
      if (::ftruncate(t->part.Get(), 0) != 0 || ::lseek(t->part.Get(), 0, SEEK_SET) != 0) {
        t->write_error = std::string("cannot restart the .part: ") + std::strerror(errno);
        return CURL_WRITEFUNC_ERROR;
      }
      t->offset = 0;
    }
  }
  for (size_t done = 0; done < n;) {
    ssize_t w = ::write(t->part.Get(), data + done, n - done);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) {
      t->write_error = std::string("cannot write the .part: ") + std::strerror(errno);
      return CURL_WRITEFUNC_ERROR;
    }
    done += static_cast<size_t>(w);
  }
  return n;
}

int OnProgress(void* user, curl_off_t dltotal, curl_off_t dlnow, curl_off_t, curl_off_t) {
  auto* t = static_cast<Transfer*>(user);
  t->now = dlnow;
  t->total = dltotal > 0 ? dltotal : -1;
  return 0;
}

// Keeps the server's last complaint (an FTP reply of 4xx or 5xx): it says
// why better than the library's summary of it.
int OnDebug(CURL*, curl_infotype type, char* data, size_t size, void* user) {
  if (type != CURLINFO_HEADER_IN || size < 4) return 0;
  if ((data[0] == '4' || data[0] == '5') && std::isdigit(static_cast<unsigned char>(data[1])) &&
      std::isdigit(static_cast<unsigned char>(data[2])) && data[3] == ' ') {
    std::string line(data, size);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    static_cast<Transfer*>(user)->last_reply = line;
  }
  return 0;
}

bool ServerSaidWhy(CURLcode code) {
  switch (code) {
    case CURLE_REMOTE_FILE_NOT_FOUND:
    case CURLE_FTP_COULDNT_RETR_FILE:
    case CURLE_REMOTE_ACCESS_DENIED:
    case CURLE_LOGIN_DENIED:
    case CURLE_FTP_WEIRD_SERVER_REPLY:
    case CURLE_FTP_WEIRD_PASV_REPLY:
    case CURLE_FTP_COULDNT_SET_TYPE:
      return true;
    default:
      return false;
  }
}

std::string FailureReason(const Transfer& t, CURLcode code) {
  if (!t.write_error.empty()) return t.write_error;
  if (code == CURLE_HTTP_RETURNED_ERROR) {
    long http = 0;
    curl_easy_getinfo(t.easy.get(), CURLINFO_RESPONSE_CODE, &http);
    return "HTTP " + std::to_string(http);
  }
  if (ServerSaidWhy(code) && !t.last_reply.empty()) return t.last_reply;
  if (t.errbuf[0] != '\0') return t.errbuf;
  return curl_easy_strerror(code);
}

int64_t FileSize(int fd) {
  struct stat st {};
  return ::fstat(fd, &st) == 0 ? st.st_size : 0;
}

class Engine {
 public:
  Engine(const LocalTree& tree, const std::vector<Job>& jobs, const EngineSettings& settings,
         TransferObserver& observer)
      : tree_(tree),
        jobs_(jobs),
        settings_(settings),
        observer_(observer),
        results_(jobs.size()),
        multi_(curl_multi_init()) {
    if (!multi_) throw std::runtime_error("the transfer library cannot start");
    for (size_t i = 0; i < jobs.size(); ++i) queue_.push_back({i});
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
          Done(*it, code);
          active_.erase(it);
          break;
        }
      }
      ReportProgress();
      // Wait for the network only when no waiting job could start now.
      if (stop == 0 && !CanStart()) curl_multi_poll(multi_.get(), nullptr, 0, 100, nullptr);
    }
    for (Transfer& t : active_) {
      curl_multi_remove_handle(multi_.get(), t.easy.get());
      KeepPart(t);
      Finish(t.pending.job, {Outcome::Stopped, "", 0});
    }
    active_.clear();
    for (const Pending& p : queue_) Finish(p.job, {Outcome::Stopped, "", 0});
    return results_;
  }

 private:
  void StartWhatFits() {
    Clock::time_point now = Clock::now();
    for (auto it = queue_.begin();
         it != queue_.end() && static_cast<int>(active_.size()) < settings_.parallel;) {
      if (it->not_before > now) {
        ++it;
        continue;
      }
      Pending p = *it;
      it = queue_.erase(it);
      Start(p);
    }
  }

  bool CanStart() const {
    if (static_cast<int>(active_.size()) >= settings_.parallel) return false;
    Clock::time_point now = Clock::now();
    for (const Pending& p : queue_)
      if (p.not_before <= now) return true;
    return false;
  }

  void Start(const Pending& p) {
    const Job& job = jobs_[p.job];
    auto placed = tree_.Place(job.local);
    if (auto* err = std::get_if<PlaceError>(&placed)) {
      Finish(p.job, {err->refused ? Outcome::Refused : Outcome::Failed, err->reason, 0});
      return;
    }
    Transfer t;
    t.pending = p;
    t.place = std::move(std::get<FilePlace>(placed));
    struct stat st {};
    if (::fstatat(t.place.dir.Get(), t.place.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
      if (S_ISREG(st.st_mode))
        Finish(p.job, {Outcome::AlreadyHere, "", st.st_size});
      else
        Finish(p.job, {Outcome::Failed, job.local + " is there but is not a file", 0});
      return;
    }
    auto part = OpenPart(t.place);
    if (auto* err = std::get_if<PlaceError>(&part)) {
      Finish(p.job, {err->refused ? Outcome::Refused : Outcome::Failed, err->reason, 0});
      return;
    }
    t.part = std::move(std::get<Fd>(part));
    t.offset = FileSize(t.part.Get());
    ::lseek(t.part.Get(), 0, SEEK_END);
    t.easy.reset(curl_easy_init());
    if (!t.easy) {
      Finish(p.job, {Outcome::Failed, "the transfer library cannot start", 0});
      return;
    }
    active_.push_back(std::move(t));
    Transfer& a = active_.back();  // list nodes stay put: curl keeps this address
    CURL* e = a.easy.get();
    curl_easy_setopt(e, CURLOPT_URL, job.url.c_str());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "ftp,http,https");
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "ftp,http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(e, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_USERAGENT, "xov-get");
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT, settings_.connect_timeout_s);
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, settings_.stall_time_s);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, a.errbuf);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, OnWrite);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &a);
    curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl_easy_setopt(e, CURLOPT_XFERINFODATA, &a);
    curl_easy_setopt(e, CURLOPT_DEBUGFUNCTION, OnDebug);
    curl_easy_setopt(e, CURLOPT_DEBUGDATA, &a);
    curl_easy_setopt(e, CURLOPT_VERBOSE, 1L);
    if (a.offset > 0) curl_easy_setopt(e, CURLOPT_RESUME_FROM_LARGE, curl_off_t{a.offset});
    curl_multi_add_handle(multi_.get(), e);
  }

  void Done(Transfer& t, CURLcode code) {
    const Job& job = jobs_[t.pending.job];
    if (code == CURLE_OK && t.write_error.empty()) {
      int64_t size = FileSize(t.part.Get());
      if (::fsync(t.part.Get()) != 0) {
        Retry(t, std::string("cannot save ") + job.local + ".part: " + std::strerror(errno));
        return;
      }
      t.part.Reset();
      if (::renameat(t.place.dir.Get(), PartName(t.place.name).c_str(), t.place.dir.Get(),
                     t.place.name.c_str()) != 0) {
        Retry(t, "cannot rename " + job.local + ".part: " + std::strerror(errno));
        return;
      }
      Finish(t.pending.job, {Outcome::Fetched, "", size});
      return;
    }
    long http = 0;
    curl_easy_getinfo(t.easy.get(), CURLINFO_RESPONSE_CODE, &http);
    bool range_refused = code == CURLE_RANGE_ERROR || code == CURLE_BAD_DOWNLOAD_RESUME ||
                         code == CURLE_FTP_COULDNT_USE_REST ||
                         (code == CURLE_HTTP_RETURNED_ERROR && http == 416);
    if (t.offset > 0 && range_refused && t.write_error.empty()) {
      // The server would not resume this .part (or it is longer than the
      // file): fetch the whole file again, not counted as a failure. The
      // .part goes at once, so a stop before the new start leaves none.
      t.part.Reset();
      if (::unlinkat(t.place.dir.Get(), PartName(t.place.name).c_str(), 0) == 0) {
        queue_.push_front({t.pending.job, t.pending.failures});
        return;
      }
    }
    Retry(t, FailureReason(t, code));
  }

  void Retry(Transfer& t, const std::string& reason) {
    KeepPart(t);
    Pending p = t.pending;
    if (++p.failures <= settings_.retries) {
      p.not_before = Clock::now() + std::chrono::milliseconds(settings_.retry_delay_ms);
      queue_.push_back(p);
      return;
    }
    Finish(p.job, {Outcome::Failed, reason, 0});
  }

  // A .part holding bytes stays for the next run; an empty one goes.
  void KeepPart(Transfer& t) {
    if (!t.part.Valid()) return;
    bool empty = FileSize(t.part.Get()) == 0;
    t.part.Reset();
    if (empty) ::unlinkat(t.place.dir.Get(), PartName(t.place.name).c_str(), 0);
  }

  void Finish(size_t job, JobResult result) {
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
      running.push_back({jobs_[t.pending.job].local, t.offset + t.now,
                         t.total >= 0 ? t.offset + t.total : -1, rate});
    }
    observer_.Progress(running);
  }

  CurlGlobal global_;
  const LocalTree& tree_;
  const std::vector<Job>& jobs_;
  EngineSettings settings_;
  TransferObserver& observer_;
  std::vector<JobResult> results_;
  std::unique_ptr<CURLM, MultiDeleter> multi_;
  std::deque<Pending> queue_;
  std::list<Transfer> active_;
};

}  // namespace

std::vector<JobResult> RunTransfers(const LocalTree& tree, const std::vector<Job>& jobs,
                                    const EngineSettings& settings, TransferObserver& observer,
                                    const volatile std::sig_atomic_t& stop) {
  return Engine(tree, jobs, settings, observer).Run(stop);
}

}  // namespace xov::fetch
