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

Selection ReadSelection(std::string_view bytes) {
  Selection out;
  std::optional<std::string> server;
  // Only a DOS end-of-file mark goes: a Ctrl-Z that Xov wrote inside a
  // pick is part of its line.
  bytes = bytes.substr(0, selection::WithoutEndMark(bytes));
  // One entry a line at most: reserved at once, the entries are never
  // moved while the whole file is in memory beside them.
  size_t lines = 1;
  for (size_t i = 0; i < bytes.size(); ++i)
    lines +=
        bytes[i] == '\n' || (bytes[i] == '\r' && (i + 1 == bytes.size() || bytes[i + 1] != '\n'));
  out.entries.reserve(lines);
  int number = 0;
  size_t pos = 0;
  while (pos < bytes.size()) {
    size_t eol = bytes.find_first_of("\r\n", pos);
    size_t next = eol == bytes.npos ? bytes.size() : eol + 1;
    if (eol != bytes.npos && bytes[eol] == '\r' && next < bytes.size() && bytes[next] == '\n')
      ++next;
    ReadLine(bytes.substr(pos, (eol == bytes.npos ? bytes.size() : eol) - pos), ++number, server,
             out);
    pos = next;
  }
  return out;
}

}  // namespace xov::fetch
