// Entry lines of FILES.GET and the header scan of an existing file.
#include "selection/selection_format.h"

namespace xov::selection {

namespace {

// Column of the ";" when the path is shorter than that.
constexpr size_t SemiColumn = 40;

}  // namespace

std::string EntryLine(std::string_view base_dir, const tree::FileO& f) {
  std::string line(base_dir);
  if (const tree::DirP d = f.Mum()) line += d->FName();
  line += '/';
  line += f.Name();
  if (line.size() < SemiColumn - 1) line.append(SemiColumn - 1 - line.size(), ' ');
  line += ';';
  line += f.Desc();
  line += "\r\n";
  return line;
}

void HeaderScan::Feed(std::string_view bytes) {
  for (const char c : bytes) {
    if (done_) return;
    if (after_cr_) {
      after_cr_ = false;
      if (c == '\n') continue;
    }
    if (c == CtrlZ) {
      Finish();
    } else if (c == '\r') {
      after_cr_ = true;
      EndLine();
    } else if (line_.size() < LineMax) {
      line_ += c;
    }
  }
}

void HeaderScan::Finish() {
  if (done_) return;
  EndLine();
  done_ = true;
}

void HeaderScan::EndLine() {
  if (line_.empty()) {
    // An empty line hides whatever follows it.
    done_ = true;
    return;
  }
  const size_t colon = line_.find(':');
  const size_t semi = line_.find(';');
  // A ":" that comes before any ";" makes a header; an entry's description
  // may hold ":" but only after its ";".
  if (colon != std::string::npos && (semi == std::string::npos || colon < semi)) {
    std::string_view text = std::string_view(line_).substr(0, semi);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    last_header_ = std::string(text);
  }
  line_.clear();
}

}  // namespace xov::selection
