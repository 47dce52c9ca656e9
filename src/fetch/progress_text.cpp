// Formatting only: no clock, no terminal.
#include "fetch/progress_text.h"

#include <algorithm>
#include <cstdio>

namespace xov::fetch {

// The unit index starts at -1, so the first division by 1024 lands on "kB": 1536 becomes 1.5 and
// prints as "1.5 kB". From 10 upward the decimal is dropped, so 15360 prints as "15 kB".
std::string FormatBytes(int64_t bytes) {
  if (bytes < 1024) return std::to_string(bytes) + " B";
  static const char* units[] = {"kB", "MB", "GB", "TB"};
  double v = static_cast<double>(bytes);
  int u = -1;
  // Values below 1024 have returned already, so this runs at least once and the index is valid for
  // the unit table. It stops at TB, and larger amounts just grow the number, as in "2048 TB".
  while (v >= 1024 && u < 3) {
    v /= 1024;
    ++u;
  }
  char buf[32];
  std::snprintf(buf, sizeof buf, v < 10 ? "%.1f %s" : "%.0f %s", v, units[u]);
  return buf;
}

std::string FormatDuration(int64_t seconds) {
  char buf[32];
  // Minutes are padded only behind an hour: 3725 gives 1, 62 % 60 = 2 and 5, so "1:02:05", while
  // 65 gives "1:05".
  if (seconds >= 3600)
    std::snprintf(buf, sizeof buf, "%lld:%02lld:%02lld", static_cast<long long>(seconds / 3600),
                  static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
  else
    std::snprintf(buf, sizeof buf, "%lld:%02lld", static_cast<long long>(seconds / 60),
                  static_cast<long long>(seconds % 60));
  return buf;
}

std::string Printable(const std::string& s) {
  std::string out = s;
  for (char& c : out)
    if (static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) > 126) c = '?';
  return out;
}

namespace {

// `text` cut to `width` columns, its start replaced by "..." when cut.
std::string LeftCut(const std::string& text, size_t width) {
  if (text.size() <= width) return text;
  // Without this case width - 3 would wrap around, being unsigned. Above it, "maps/e1m1.bsp" cut
  // to 10 keeps its last 7 characters: "...1m1.bsp".
  if (width <= 3) return std::string(width, '.');
  return "..." + text.substr(text.size() - (width - 3));
}

std::string Fit(std::string s, int width) {
  // A negative width cast to size_t would be huge and nothing would be cut.
  if (width < 0) width = 0;
  if (s.size() > static_cast<size_t>(width)) s.resize(static_cast<size_t>(width));
  return s;
}

// A figure right-aligned in the 6 columns nearly every one takes, so the
// bar stays put as the figures change.
std::string Figure(int64_t bytes) {
  std::string text = FormatBytes(bytes);
  return std::string(text.size() < 6 ? 6 - text.size() : 0, ' ') + text;
}

}  // namespace

std::string TransferLine(const RunningTransfer& t, int width) {
  std::string size = Figure(t.done);
  std::string pct = "   ";
  double share = 0;
  // An unknown total (-1) or an empty file gets no percentage, no "of" part and no bar, which also
  // avoids dividing by zero.
  if (t.total > 0) {
    share = std::clamp(static_cast<double>(t.done) / static_cast<double>(t.total), 0.0, 1.0);
    char buf[8];
    std::snprintf(buf, sizeof buf, "%3d%%", static_cast<int>(share * 100));
    pct = buf;
    size += " of " + Figure(t.total);
  }
  std::string tail = " " + pct + "  " + size + "  " + Figure(static_cast<int64_t>(t.rate)) + "/s";
  // The name keeps up to 30 columns before the bar gets any; the bar takes
  // what is left, up to 20.
  std::string shown = Printable(t.local);
  int name_min = std::min(static_cast<int>(shown.size()), 30);
  // The 3 stands for the " [" and "]" around the cells. With width 59, a 33-column tail and a
  // 10-letter name, 13 cells remain; at half done 6 are filled, and the name gets 59 - 33 - 16 =
  // 10 columns.
  int room = width - static_cast<int>(tail.size()) - name_min - 3;
  std::string bar;
  if (room >= 5 && t.total > 0) {
    int cells = std::min(room, 20);
    int full = static_cast<int>(share * cells);
    bar = " [" + std::string(static_cast<size_t>(full), '#') +
          std::string(static_cast<size_t>(cells - full), '.') + "]";
  }
  int name_room = width - static_cast<int>(tail.size() + bar.size());
  // Too narrow for both name and figures: the figures go and the name alone fills the line.
  if (name_room < 4) return Fit(LeftCut(shown, static_cast<size_t>(std::max(width, 0))), width);
  std::string name = LeftCut(shown, static_cast<size_t>(name_room));
  // Padding to the full name room lines up the right ends of all lines. LeftCut has kept the name
  // within that room, so the subtraction cannot wrap.
  name.append(static_cast<size_t>(name_room) - name.size(), ' ');
  return Fit(name + bar + tail, width);
}

std::string OverallLine(const Overall& o, int width) {
  std::string line = std::to_string(o.files_done) + " of " + std::to_string(o.files_total) +
                     " files, " + FormatBytes(o.bytes) + ", " +
                     FormatBytes(static_cast<int64_t>(o.rate)) + "/s";
  if (o.seconds_left >= 0) line += ", " + FormatDuration(o.seconds_left) + " left";
  return Fit(line, width);
}

std::string FinishedLine(const Job& job, const JobResult& r) {
  std::string name = Printable(job.local);
  switch (r.outcome) {
    case Outcome::Fetched:
      return "fetched " + name + " (" + FormatBytes(r.bytes) + ")";
    case Outcome::AlreadyHere:
      return "already here " + name;
    case Outcome::Failed:
      return "failed " + name + ": " + Printable(r.reason);
    case Outcome::Refused:
      return "refused " + name + ": " + Printable(r.reason);
    case Outcome::Stopped:
      break;
  }
  return "stopped " + name;
}

}  // namespace xov::fetch
