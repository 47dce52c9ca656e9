// Reads FILES.GET as Xov writes it: header lines naming a server, entry
// lines holding a path in front of a ";" in column 40 or later.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace xov::fetch {

struct SelectionEntry {
  int line = 0;                       // 1-based line number in the file
  std::optional<std::string> server;  // header text without its colon; none before any header
  std::string path;                   // as written, trailing blanks removed
};

struct UnreadLine {
  int line = 0;
  std::string text;
};

struct Selection {
  std::vector<SelectionEntry> entries;
  std::vector<UnreadLine> unread;  // neither header nor entry
};

// Lines end at CR, LF or CR LF; a Ctrl-Z ends the text; empty lines are
// skipped. A header is a line whose text before its first ";", trailing
// blanks removed, ends with ":"; an entry is a line with a ";" in column 40
// or later, its path being the text before the first such ";".
Selection ReadSelection(std::string_view bytes);

// The same, a piece at a time, so no more than a line is kept: each line
// goes into `out` once whole; Finish takes the last one.
class SelectionReader {
 public:
  void Feed(std::string_view chunk, Selection& out);
  void Finish(Selection& out);

 private:
  std::string line_;
  std::optional<std::string> server_;
  int number_ = 0;
  bool after_cr_ = false;
};

}  // namespace xov::fetch
