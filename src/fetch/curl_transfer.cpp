// The curl side of one download: options, callbacks, result codes.
#include "fetch/curl_transfer.h"

#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <string_view>

#include "fetch/part_file.h"
#include "fetch/reply_check.h"

namespace xov::fetch {

namespace {

// The value of header line `line` when it is header `name` (lowercase,
// with its colon), blanks around it removed.
bool HeaderValue(std::string_view line, std::string_view name, std::string& value) {
  if (!StartsNoCase(line, name)) return false;
  line.remove_prefix(name.size());
  while (!line.empty() && (line[0] == ' ' || line[0] == '\t')) line.remove_prefix(1);
  while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back())))
    line.remove_suffix(1);
  value = line;
  return true;
}

bool HasControlByte(const std::string& s) {
  for (unsigned char c : s)
    if (c < 32 || c == 127) return true;
  return false;
}

int64_t ReplyLength(CURL* e) {
  curl_off_t length = -1;
  if (curl_easy_getinfo(e, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) != CURLE_OK) return -1;
  return length;
}

// The end of an HTTP reply's head: is it the file, and does it continue
// the kept bytes exactly? False stops the transfer.
bool CheckHead(Transfer& t) {
  long s = t.status;
  if (s >= 100 && s < 200) return true;  // an interim reply; the real one follows
  if (s >= 300 && s < 400 && !t.location.empty()) {
    t.refusal = RedirectFault(t.url, t.location);
    return t.refusal.empty();  // followed by the library
  }
  if (s >= 400) return true;  // failed by the library, with its status
  if (!StatusBringsFile(s)) {
    t.refusal = "HTTP " + std::to_string(s) + ", which is not the file";
    return false;
  }
  if (t.probe) return true;
  if (s == 206) {
    if (t.offset == 0) {
      t.refusal = "HTTP 206, a part of the file where the whole was asked for";
      return false;
    }
    std::string fault =
        PartialReplyFault(t.range, ReplyLength(t.easy.get()), t.offset, t.expected.size);
    // Another version of the file than the kept bytes are of.
    if (fault.empty() &&
        ((!t.seen.etag.empty() && !t.expected.etag.empty() && t.seen.etag != t.expected.etag) ||
         (!t.seen.last_modified.empty() && !t.expected.last_modified.empty() &&
          t.seen.last_modified != t.expected.last_modified)))
      fault = "a partial reply of another version of the file";
    if (!fault.empty()) {
      t.restart = fault;
      return false;
    }
  }
  return true;
}

size_t OnHeader(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  size_t n = size * count;
  if (!OverHttp(*t)) return n;  // FTP replies pass here too
  std::string_view line(data, n);
  std::string value;
  if (StartsNoCase(line, "http/")) {
    size_t space = line.find(' ');
    t->status = space == std::string_view::npos
                    ? 0
                    : std::atol(std::string(line.substr(space + 1)).c_str());
    t->seen = {};
    t->range.clear();
    t->location.clear();
  } else if (HeaderValue(line, "etag:", value)) {
    // A weak tag cannot ask for a range.
    if (!StartsNoCase(value, "w/") && !HasControlByte(value)) t->seen.etag = value;
  } else if (HeaderValue(line, "last-modified:", value)) {
    if (!HasControlByte(value)) t->seen.last_modified = value;
  } else if (HeaderValue(line, "content-range:", value)) {
    t->range = value;
  } else if (HeaderValue(line, "location:", value)) {
    t->location = value;
  } else if (line == "\r\n" || line == "\n") {
    if (!CheckHead(*t)) return 0;
  }
  return n;
}

// The first bytes of the body: the kept bytes are dropped when the server
// sends the whole file, and the record of what is being fetched is written
// before any byte is.
bool BeginBody(Transfer& t) {
  t.body_started = true;
  CURL* e = t.easy.get();
  if (OverHttp(t)) {
    if (t.status == 200) {
      if (t.offset > 0) {
        if (::ftruncate(t.part.Get(), 0) != 0 || ::lseek(t.part.Get(), 0, SEEK_SET) != 0) {
          t.write_errno = errno;
          t.write_error = "cannot restart " + PartShown(t.place) + ": " + std::strerror(errno);
          return false;
        }
        t.offset = 0;
        RemoveRecord(t.place);  // a new one follows if this reply names a version
      }
      t.seen.size = ReplyLength(e);
    } else {
      t.seen.size = t.expected.size;
    }
  } else {
    curl_off_t mtime = -1;
    if (curl_easy_getinfo(e, CURLINFO_FILETIME_T, &mtime) != CURLE_OK) mtime = -1;
    t.seen.mtime = mtime;
    // A resumed transfer's size is not told again: the look before it
    // compared it.
    int64_t length = ReplyLength(e);
    t.seen.size = length >= 0 ? t.offset + length : t.offset > 0 ? t.expected.size : -1;
    if (t.offset > 0 && t.seen != t.expected) {
      t.restart = "the file changed on the server";
      return false;
    }
  }
  if (t.offset == 0 && t.seen.Known()) {
    std::string error = WriteRecord(t.place, {t.pick, t.url, t.seen});
    if (!error.empty()) {
      t.write_errno = errno;
      t.write_error = error;
      return false;
    }
  }
  return true;
}

size_t OnWrite(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  size_t n = size * count;
  // A look at an FTP file gets its facts written here as header lines.
  if (t->probe) return n;
  if (!t->body_started && !BeginBody(*t)) return CURL_WRITEFUNC_ERROR;
  for (size_t done = 0; done < n;) {
    ssize_t w = ::write(t->part.Get(), data + done, n - done);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) {
      t->write_errno = errno;
      t->write_error = "cannot write " + PartShown(t->place) + ": " + std::strerror(errno);
      return CURL_WRITEFUNC_ERROR;
    }
    done += static_cast<size_t>(w);
  }
  return n;
}

int OnProgress(void* user, curl_off_t dltotal, curl_off_t dlnow, curl_off_t, curl_off_t) {
  auto* t = static_cast<Transfer*>(user);
  t->now = dlnow;
  // Curl reports 0 when it does not know the size; -1 keeps that apart from a real total.
  t->total = dltotal > 0 ? dltotal : -1;
  return 0;
}

// Keeps the server's last complaint (an FTP reply of 4xx or 5xx): it says
// why better than the library's summary of it.
int OnDebug(CURL*, curl_infotype type, char* data, size_t size, void* user) {
  if (type != CURLINFO_HEADER_IN || size < 4) return 0;
  // The blank after three digits marks the last line of an FTP reply, so "550 No such file" is
  // kept and a "550-" continuation line is not.
  if ((data[0] == '4' || data[0] == '5') && std::isdigit(static_cast<unsigned char>(data[1])) &&
      std::isdigit(static_cast<unsigned char>(data[2])) && data[3] == ' ') {
    // The data has no closing zero byte, so the string is built from its size.
    std::string line(data, size);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    static_cast<Transfer*>(user)->last_reply = line;
  }
  return 0;
}

// Picks the codes for which a kept reply explains the failure. For others, such as a timeout, the
// last 4xx or 5xx may answer an earlier command that did no harm.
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

long HttpStatus(const Transfer& t) {
  long http = 0;
  curl_easy_getinfo(t.easy.get(), CURLINFO_RESPONSE_CODE, &http);
  return http;
}

// The FTP reply code of the server's last complaint, 0 when none.
int FtpReplyCode(const Transfer& t) {
  return t.last_reply.size() >= 3 ? std::atoi(t.last_reply.substr(0, 3).c_str()) : 0;
}

}  // namespace

bool OverHttp(const Transfer& t) {
  const char* scheme = nullptr;
  if (t.easy && curl_easy_getinfo(t.easy.get(), CURLINFO_SCHEME, &scheme) == CURLE_OK && scheme)
    return StartsNoCase(scheme, "http");
  return StartsNoCase(t.url, "http");
}

Validator ProbedValidator(const Transfer& t) {
  Validator v;
  if (OverHttp(t)) {
    v = t.seen;
  } else {
    curl_off_t mtime = -1;
    if (curl_easy_getinfo(t.easy.get(), CURLINFO_FILETIME_T, &mtime) == CURLE_OK) v.mtime = mtime;
  }
  v.size = ReplyLength(t.easy.get());
  return v;
}

bool SetUpTransfer(Transfer& t, const TransferLimits& limits) {
  t.easy.reset(curl_easy_init());
  t.headers.reset();
  t.body_started = false;
  t.status = 0;
  t.seen = {};
  t.now = 0;
  t.total = -1;
  CURL* e = t.easy.get();
  if (!e) return false;
  curl_easy_setopt(e, CURLOPT_URL, t.url.c_str());
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "ftp,http,https");
  // Once encrypted, a redirect stays so.
  curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR,
                   StartsNoCase(t.url, "https:") ? "https" : "ftp,http,https");
  curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(e, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(e, CURLOPT_FAILONERROR, 1L);
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(e, CURLOPT_USERAGENT, "xov-get");
  curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT, limits.connect_timeout_s);
  curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, limits.stall_time_s);
  curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t.errbuf);
  curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, OnHeader);
  curl_easy_setopt(e, CURLOPT_HEADERDATA, &t);
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, OnWrite);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
  curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, OnProgress);
  curl_easy_setopt(e, CURLOPT_XFERINFODATA, &t);
  curl_easy_setopt(e, CURLOPT_DEBUGFUNCTION, OnDebug);
  curl_easy_setopt(e, CURLOPT_DEBUGDATA, &t);
  curl_easy_setopt(e, CURLOPT_VERBOSE, 1L);
  // FTP's MDTM: the version of the file, beside its size.
  curl_easy_setopt(e, CURLOPT_FILETIME, 1L);
  // Another trust store only: the server's certificate is always checked.
  if (!limits.ca_file.empty()) curl_easy_setopt(e, CURLOPT_CAINFO, limits.ca_file.c_str());
  if (t.probe) {
    curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
    return true;
  }
  if (t.offset > 0) {
    curl_easy_setopt(e, CURLOPT_RESUME_FROM_LARGE, curl_off_t{t.offset});
    // The rest only of the very version the kept bytes are of; any other
    // version comes whole.
    const std::string& tag = t.expected.etag.empty() ? t.expected.last_modified : t.expected.etag;
    if (!tag.empty() && StartsNoCase(t.url, "http")) {
      t.headers.reset(curl_slist_append(nullptr, ("If-Range: " + tag).c_str()));
      curl_easy_setopt(e, CURLOPT_HTTPHEADER, t.headers.get());
    }
  }
  return true;
}

bool ResumeRefused(const Transfer& t, CURLcode code) {
  if (t.offset == 0 || !t.write_error.empty()) return false;
  if (!t.restart.empty()) return true;
  return code == CURLE_RANGE_ERROR || code == CURLE_BAD_DOWNLOAD_RESUME ||
         code == CURLE_FTP_COULDNT_USE_REST ||
         (code == CURLE_HTTP_RETURNED_ERROR && HttpStatus(t) == 416);
}

bool LocalShortage(const Transfer& t, CURLcode code) {
  long os_errno = 0;
  curl_easy_getinfo(t.easy.get(), CURLINFO_OS_ERRNO, &os_errno);
  int err = t.write_errno != 0 ? t.write_errno : static_cast<int>(os_errno);
  return code == CURLE_OUT_OF_MEMORY || err == EMFILE || err == ENFILE || err == ENOMEM ||
         err == ENOBUFS;
}

bool Transient(const Transfer& t, CURLcode code) {
  if (!t.refusal.empty()) return false;
  if (LocalShortage(t, code)) return true;
  if (!t.write_error.empty()) return false;
  switch (code) {
    case CURLE_HTTP_RETURNED_ERROR: {
      long http = HttpStatus(t);
      return http >= 500 || http == 429 || http == 408;
    }
    case CURLE_COULDNT_CONNECT:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_PARTIAL_FILE:
    case CURLE_GOT_NOTHING:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_FTP_ACCEPT_FAILED:
    case CURLE_FTP_ACCEPT_TIMEOUT:
    case CURLE_FTP_CANT_GET_HOST:
    case CURLE_FTP_WEIRD_PASV_REPLY:
    case CURLE_FTP_WEIRD_227_FORMAT:
      return true;
    default:
      break;
  }
  switch (FtpReplyCode(t)) {
    case 421:
    case 425:
    case 426:
    case 450:
    case 451:
      return true;
    default:
      return false;
  }
}

std::string FailureReason(const Transfer& t, CURLcode code) {
  if (!t.refusal.empty()) return t.refusal;
  if (!t.write_error.empty()) return t.write_error;
  if (code == CURLE_HTTP_RETURNED_ERROR) return "HTTP " + std::to_string(HttpStatus(t));
  if (ServerSaidWhy(code) && !t.last_reply.empty()) return t.last_reply;
  if (t.errbuf[0] != '\0') return t.errbuf;
  return curl_easy_strerror(code);
}

}  // namespace xov::fetch
