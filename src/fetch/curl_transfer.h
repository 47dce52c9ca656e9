// One download over a curl easy handle: its options, the callbacks that
// write the bytes to its .part and keep the server's complaints, and what a
// finished transfer's result code means.
#pragma once

#include <curl/curl.h>

#include <cstdint>
#include <memory>
#include <string>

#include "fetch/local_tree.h"

namespace xov::fetch {

struct EasyDeleter {
  void operator()(CURL* e) const { curl_easy_cleanup(e); }
};

struct Transfer {
  size_t job = 0;
  int failures = 0;  // earlier attempts that failed
  std::unique_ptr<CURL, EasyDeleter> easy;
  FilePlace place;
  UniqueFd part;
  int64_t offset = 0;  // bytes the .part held when this attempt began
  int64_t now = 0;     // bytes of this attempt
  int64_t total = -1;  // bytes this attempt will bring, when known
  bool checked_range = false;
  std::string last_reply;  // the server's last 4xx or 5xx reply
  std::string write_error;
  char errbuf[CURL_ERROR_SIZE] = {};
};

struct TransferLimits {
  long connect_timeout_s;
  long stall_time_s;  // below 1 byte/s for this long fails
};

// Makes `t.easy` fetch `url` into `t.part`, resumed from `t.offset`. `t`
// must stay where it is until the transfer ends: the callbacks hold its
// address. False when the library cannot make a handle.
bool SetUpTransfer(Transfer& t, const std::string& url, const TransferLimits& limits);

// The server would not resume the .part (or it is longer than the file):
// the file is to be fetched again from the start.
bool ResumeRefused(const Transfer& t, CURLcode code);

// Why the transfer failed, in the server's words where it gave any
// ("550 No such file", "HTTP 404"), else in the library's.
std::string FailureReason(const Transfer& t, CURLcode code);

}  // namespace xov::fetch
