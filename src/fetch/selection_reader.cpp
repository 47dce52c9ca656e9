// Splits FILES.GET into lines and each line into a header or an entry.
#include "fetch/selection_reader.h"

namespace xov::fetch {

namespace {

// Xov pads a short path to column 39 and puts its ";" in column 40.
constexpr size_t SeparatorIndex = 39;

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

void ReadLine(std::string_view line, int number, std::optional<std::string>& server,
              Selection& out) {
  if (TrimBlanks(line).empty()) return;
  size_t semi = line.size() > SeparatorIndex ? line.find(';', SeparatorIndex) : line.npos;
  // A path may end in ":" like a header; no host starts with "/".
  bool entry = semi != line.npos && line[0] == '/';
  std::string_view head = TrimBlanks(line.substr(0, line.find(';')));
  if (!entry && !head.empty() && head.back() == ':') {
    server = std::string(head.substr(0, head.size() - 1));
    return;
  }
  if (semi == line.npos) {
    out.unread.push_back({number, std::string(line)});
    return;
  }
  out.entries.push_back({number, server, std::string(TrimBlanks(line.substr(0, semi)))});
}

}  // namespace

Selection ReadSelection(std::string_view bytes) {
  Selection out;
  std::optional<std::string> server;
  size_t end = bytes.find('\x1a');
  if (end != bytes.npos) bytes = bytes.substr(0, end);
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
