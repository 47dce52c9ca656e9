// The lines of FILES.GET: how an entry line is built, and how the header of
// the group new entries would join is found when an existing file is read.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "tree/item.h"

namespace xov::selection {

// The path on the server (`base_dir`, the directory's FName, "/", the name,
// all whole), blanks up to column 39, ";", the description, CR LF.
std::string EntryLine(std::string_view base_dir, const tree::FileO& f);

// Reads a file's bytes as they come, chunk by chunk, with the reading rules
// of text files: a line ends at CR (an LF right after it belongs to the line
// end, an LF alone is an ordinary character), Ctrl-Z ends the text, a line
// keeps its first 255 characters. Remembers the header text of the last
// header-like line; the scan ends after the first empty line.
class HeaderScan {
 public:
  void Feed(std::string_view bytes);
  // The end of the file: a last line without CR still counts.
  void Finish();
  // No further bytes can change the result.
  bool Done() const { return done_; }
  const std::string& LastHeader() const { return last_header_; }

 private:
  void EndLine();

  std::string line_;
  std::string last_header_;
  bool after_cr_ = false;
  bool done_ = false;
};

// Byte that ends the text of a file.
inline constexpr char CtrlZ = 26;
// Longest line the reader keeps.
inline constexpr size_t LineMax = 255;

}  // namespace xov::selection
