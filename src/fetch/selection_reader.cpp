// Splits FILES.GET into lines and each line into a header or an entry.
#include "fetch/selection_reader.h"

#include "selection/selection_format.h"

namespace xov::fetch {

namespace {

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

void ReadLine(std::string_view line, int number, std::optional<std::string>& server,
              Selection& out) {
  if (TrimBlanks(line).empty()) return;
  // The path as Xov wrote it; it may end in ":" like a header, but no host
  // starts with "/".
  const std::string_view path = selection::EntryPath(line);
  const bool entry = !path.empty() && line[0] == '/';
  std::string_view head = TrimBlanks(line.substr(0, line.find(';')));
  if (!entry && !head.empty() && head.back() == ':') {
    server = std::string(head.substr(0, head.size() - 1));
    return;
  }
  if (path.empty()) {
    out.unread.push_back({number, std::string(line)});
    return;
  }
  out.entries.push_back({number, server, std::string(path)});
}

}  // namespace

void SelectionReader::Feed(std::string_view chunk, Selection& out) {
  for (char c : chunk) {
    if (c == '\n' && after_cr_) {  // the LF of a CR LF
      after_cr_ = false;
      continue;
    }
    after_cr_ = c == '\r';
    if (c == '\r' || c == '\n') {
      ReadLine(line_, ++number_, server_, out);
      line_.clear();
    } else {
      line_ += c;
    }
  }
}

void SelectionReader::Finish(Selection& out) {
  // Only a DOS end-of-file mark goes: a Ctrl-Z that Xov wrote inside a
  // pick is part of its line.
  if (line_.find_first_not_of(selection::CtrlZ) == std::string::npos) line_.clear();
  if (!line_.empty()) ReadLine(line_, ++number_, server_, out);
  line_.clear();
}

Selection ReadSelection(std::string_view bytes) {
  Selection out;
  SelectionReader reader;
  reader.Feed(bytes, out);
  reader.Finish(out);
  return out;
}

}  // namespace xov::fetch
