// The words and figures of the progress display and of the per-file lines,
// each line cut to fit a given width.
#pragma once

#include <cstdint>
#include <string>

#include "fetch/transfer_engine.h"

namespace xov::fetch {

// 512 B, 1.5 kB, 12.3 MB, 2.0 GB (powers of 1024).
std::string FormatBytes(int64_t bytes);
// 0:05, 12:34, 1:02:03.
std::string FormatDuration(int64_t seconds);

// One running download: name, a bar, percent, size, rate; never wider than
// `width` columns (the name gives way first, from its left).
std::string TransferLine(const RunningTransfer& t, int width);

struct Overall {
  size_t files_done = 0;  // finished in any way
  size_t files_total = 0;
  int64_t bytes = 0;          // brought in this run
  double rate = 0;            // bytes per second over the run
  int64_t seconds_left = -1;  // -1 while unknown
};
std::string OverallLine(const Overall& o, int width);

// The line printed when a file ends and standard error is no terminal.
std::string FinishedLine(const Job& job, const JobResult& r);

// Bytes a terminal would act on (control bytes, and bytes above 126 that
// may not be text in its encoding) shown as "?". Once the terminal is
// known to read UTF-8, whole UTF-8 sequences of printable characters stay.
std::string Printable(const std::string& s);
void ShowUtf8(bool on);

// `s` as a terminal reading UTF-8 (`utf8`) or only ASCII shows it safely.
std::string PrintableAs(const std::string& s, bool utf8);

}  // namespace xov::fetch
