// The curl side of one download: options, callbacks, result codes.
#include "fetch/curl_transfer.h"

#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>

namespace xov::fetch {

namespace {

// Ties one Transfer to a curl easy handle and later explains how it ended. Setup hands curl the
// Transfer's address; while the download runs, the callbacks write its bytes to the .part, note
// its progress and keep the server's error replies in that same object. Once curl gives a result
// code, the last two functions read this state to tell a refused resume from other failures and to
// pick the most telling message.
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
  // A write may take fewer bytes than asked, so the loop goes on from where it stopped. Returning
  // less than n would make curl fail the transfer.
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

}  // namespace

bool SetUpTransfer(Transfer& t, const std::string& url, const TransferLimits& limits) {
  t.easy.reset(curl_easy_init());
  CURL* e = t.easy.get();
  if (!e) return false;
  curl_easy_setopt(e, CURLOPT_URL, url.c_str());
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "ftp,http,https");
  curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "ftp,http,https");
  curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(e, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(e, CURLOPT_FAILONERROR, 1L);
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(e, CURLOPT_USERAGENT, "xov-get");
  curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT, limits.connect_timeout_s);
  curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, limits.stall_time_s);
  curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t.errbuf);
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, OnWrite);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
  // Curl calls the progress callback only while NOPROGRESS is 0, just as OnDebug needs VERBOSE
  // below.
  curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, OnProgress);
  curl_easy_setopt(e, CURLOPT_XFERINFODATA, &t);
  curl_easy_setopt(e, CURLOPT_DEBUGFUNCTION, OnDebug);
  curl_easy_setopt(e, CURLOPT_DEBUGDATA, &t);
  curl_easy_setopt(e, CURLOPT_VERBOSE, 1L);
  // Curl asks the server to start at this byte, so the .part must be positioned at its end: with
  // 1000 bytes held, the next one written is byte 1000.
  if (t.offset > 0) curl_easy_setopt(e, CURLOPT_RESUME_FROM_LARGE, curl_off_t{t.offset});
  return true;
}

bool ResumeRefused(const Transfer& t, CURLcode code) {
  // With offset 0 nothing was resumed, also after OnWrite has started the file over. A local write
  // error is no refusal by the server.
  if (t.offset == 0 || !t.write_error.empty()) return false;
  long http = 0;
  curl_easy_getinfo(t.easy.get(), CURLINFO_RESPONSE_CODE, &http);
  return code == CURLE_RANGE_ERROR || code == CURLE_BAD_DOWNLOAD_RESUME ||
         code == CURLE_FTP_COULDNT_USE_REST || (code == CURLE_HTTP_RETURNED_ERROR && http == 416);
}

std::string FailureReason(const Transfer& t, CURLcode code) {
  // Comes first because curl's own code would say just that the write callback failed.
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

}  // namespace xov::fetch
