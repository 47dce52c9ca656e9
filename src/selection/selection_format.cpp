// Entry lines of FILES.GET and the header scan of an existing file.
#include "selection/selection_format.h"

#include "tree/find.h"
#include "tree/fold.h"

namespace xov::selection {

namespace {

// Column of the ";" when the path is shorter than that.
constexpr size_t SemiColumn = 40;
// How much of a line the reader judges.
constexpr size_t LineMax = 255;

std::string_view WithoutTrailingBlanks(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

}  // namespace

std::string EntryLine(std::string_view base_dir, const tree::FileO& f, bool utf8) {
  std::string line = tree::PathOf(base_dir, f);
  if (line.size() < SemiColumn - 1) line.append(SemiColumn - 1 - line.size(), ' ');
  line += ';';
  line += tree::FirstCharacters(f.Desc(), DescKept, utf8);
  line += "\r\n";
  return line;
}

void SelectionScan::Feed(std::string_view bytes) {
  for (const char c : bytes) {
    if (after_cr_) {
      after_cr_ = false;
      if (c == '\n') continue;
    }
    if (c == '\r') {
      after_cr_ = true;
      EndLine();
    } else {
      line_ += c;
    }
  }
}

void SelectionScan::Finish() {
  if (!line_.empty()) EndLine();
}

std::string_view HeaderText(std::string_view line) {
  const std::string_view kept = line.substr(0, LineMax);
  const size_t colon = kept.find(':');
  const size_t semi = kept.find(';');
  // A ":" that comes before any ";" makes a header; an entry's description
  // may hold ":" but only after its ";".
  if (colon == std::string::npos || (semi != std::string::npos && semi < colon)) return {};
  return WithoutTrailingBlanks(kept.substr(0, semi));
}

std::string WithoutEntries(std::string_view text, std::string_view server_line,
                           std::string_view path, size_t& removed) {
  std::string kept;
  kept.reserve(text.size());
  std::string_view group;  // header text of the group the line is in
  removed = 0;
  size_t at = 0;
  while (at < text.size()) {
    // A line ends at CR, with an LF right after it belonging to the end.
    size_t cr = text.find('\r', at);
    size_t end = cr == std::string_view::npos ? text.size() : cr + 1;
    if (cr != std::string_view::npos && end < text.size() && text[end] == '\n') ++end;
    const std::string_view content =
        text.substr(at, (cr == std::string_view::npos ? end : cr) - at);
    const std::string_view whole = text.substr(at, end - at);
    at = end;
    if (const std::string_view header = HeaderText(content); !header.empty()) {
      group = header;
    } else if (!content.empty() && group == server_line && EntryPath(content) == path) {
      ++removed;
      continue;
    }
    kept += whole;
  }
  return kept;
}

std::string_view EntryPath(std::string_view line) {
  const size_t semi = line.find(';', SemiColumn - 1);
  if (semi == std::string_view::npos) return {};
  return WithoutTrailingBlanks(line.substr(0, semi));
}

size_t WithoutEndMark(std::string_view text) {
  size_t run = text.size();
  while (run > 0 && text[run - 1] == CtrlZ) --run;
  if (run == text.size() || run == 0) return run;
  return text[run - 1] == '\r' || text[run - 1] == '\n' ? run : text.size();
}

void SelectionScan::EndLine() {
  // Headers are judged by the part of the line a reader keeps.
  const std::string_view kept = std::string_view(line_).substr(0, LineMax);
  if (kept.empty()) {
    // An empty line hides the headers after it from the group new entries
    // join; the groups themselves go on.
    past_empty_line_ = true;
    return;
  }
  if (const std::string_view header = HeaderText(kept); !header.empty()) {
    group_ = std::string(header);
    if (!past_empty_line_) last_header_ = group_;
  } else if (group_ == server_line_) {
    if (const std::string_view path = EntryPath(line_); !path.empty()) listed_.emplace_back(path);
  }
  line_.clear();
}

}  // namespace xov::selection
