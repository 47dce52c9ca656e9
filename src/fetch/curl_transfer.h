// One download over a curl easy handle: its options, the callbacks that
// check the reply, write the bytes to the temporary file and keep the
// server's complaints, and what a finished transfer's result means.
#pragma once

#include <curl/curl.h>

#include <cstdint>
#include <memory>
#include <string>

#include "fetch/local_tree.h"
#include "fetch/resume_record.h"

namespace xov::fetch {

struct EasyDeleter {
  void operator()(CURL* e) const { curl_easy_cleanup(e); }
};
struct SlistDeleter {
  void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

struct Transfer {
  size_t job = 0;
  int failures = 0;  // earlier attempts that failed
  std::unique_ptr<CURL, EasyDeleter> easy;
  std::unique_ptr<curl_slist, SlistDeleter> headers;
  std::string url;
  std::string pick;  // the local path, for the record
  FilePlace place;
  UniqueFd part;
  // A look at the server's file only (its validator), before continuing
  // kept bytes.
  bool probe = false;
  int64_t offset = 0;  // bytes the temporary file held when this attempt began
  int64_t now = 0;     // bytes of this attempt
  int64_t total = -1;  // bytes this attempt will bring, when known
  Validator expected;  // offset > 0: the version the kept bytes are of
  Validator seen;      // what the server says of its file in this reply
  bool body_started = false;
  long status = 0;         // HTTP: the status of the reply being read
  std::string range;       // HTTP: its Content-Range
  std::string location;    // HTTP: its Location
  std::string restart;     // set: drop the kept bytes and fetch afresh
  std::string refusal;     // set: the reply is not the file, fail with this
  std::string last_reply;  // the server's last 4xx or 5xx reply
  std::string write_error;
  int write_errno = 0;
  char errbuf[CURL_ERROR_SIZE] = {};
};

struct TransferLimits {
  long connect_timeout_s;
  long stall_time_s;    // below 1 byte/s for this long fails
  std::string ca_file;  // the CAs that TLS trusts; "": the system's
};

// Makes `t.easy` fetch `t.url` into `t.part`, resumed from `t.offset` (or
// only look at the file when `t.probe`). `t` must stay where it is until
// the transfer ends: the callbacks hold its address. False when the library
// cannot make a handle.
bool SetUpTransfer(Transfer& t, const TransferLimits& limits);

// Whether the last reply came over HTTP or HTTPS (after any redirect).
bool OverHttp(const Transfer& t);

// After a probe: what the server says of its file now.
Validator ProbedValidator(const Transfer& t);

// The server would not resume the kept bytes (or they are longer than the
// file): the file is to be fetched again from the start.
bool ResumeRefused(const Transfer& t, CURLcode code);

// Whether a second try can do better: a lost or refused connection, a time
// out, a busy server; not a missing or forbidden file.
bool Transient(const Transfer& t, CURLcode code);

// Whether the failure is this machine running short (of descriptors,
// memory), which the other transfers ending can mend.
bool LocalShortage(const Transfer& t, CURLcode code);

// Why the transfer failed, in the server's words where it gave any
// ("550 No such file", "HTTP 404"), else in the library's.
std::string FailureReason(const Transfer& t, CURLcode code);

}  // namespace xov::fetch
