// The lines of FILES.GET: how an entry line is built, and what an existing
// file is read for: the header of the group new entries would join, and the
// entries already listed for this run's server.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tree/item.h"

namespace xov::selection {

// The path on the server (tree::PathOf), blanks up to column 39, ";", the
// description's first 54 characters (as readers of the file have always
// found it), CR LF. `utf8`: the index is read as UTF-8, so the cut counts
// its characters, not bytes.
std::string EntryLine(std::string_view base_dir, const tree::FileO& f, bool utf8 = false);

// The characters of a description that an entry line keeps.
inline constexpr size_t DescKept = 54;

// The header text of a line judged as a reader keeps it (its first 255
// characters): the text before its first ";", trailing blanks removed, when
// a ":" comes before any ";"; empty when the line is no header.
std::string_view HeaderText(std::string_view line);

// `text` (a whole file) without the entry lines of `path` that stand under a
// header `server_line`; every other byte stays, line ends included, read by
// the same line rules as the scan. `removed` counts the lines taken out.
std::string WithoutEntries(std::string_view text, std::string_view server_line,
                           std::string_view path, size_t& removed);

// Reads a file's bytes as they come, chunk by chunk, with the reading rules
// of text files: a line ends at CR (an LF right after it belongs to the line
// end, an LF alone is an ordinary character), a line is judged by its first
// 255 characters. Byte 26 (Ctrl-Z) is an ordinary character here: the one
// that marks a DOS file's end is cut before the scan. Finds two things:
// - the header text of the last header-like line before the first empty
//   line: the group that new entries would join;
// - the paths of the entry lines that stand under a header `server_line`,
//   wherever in the file.
class SelectionScan {
 public:
  explicit SelectionScan(std::string_view server_line) : server_line_(server_line) {}

  void Feed(std::string_view bytes);
  // The end of the file: a last line without CR still counts.
  void Finish();
  const std::string& LastHeader() const { return last_header_; }
  std::vector<std::string> TakeListed() { return std::move(listed_); }

 private:
  void EndLine();

  std::string server_line_;
  std::string line_;
  std::string last_header_;
  std::string group_;  // header text of the group the current line is in
  std::vector<std::string> listed_;
  bool after_cr_ = false;
  bool past_empty_line_ = false;  // last_header_ stays as it is
};

// The path of an entry line as it was written: the text before the first
// ";" in column 40 or later, trailing blanks removed; empty when `line` has
// no such ";" or nothing before it.
std::string_view EntryPath(std::string_view line);

// The length of `text` less a DOS editor's end-of-file mark: the Ctrl-Z
// bytes at its very end when they follow a line end or are all there is.
// A Ctrl-Z anywhere else is a character of its line.
size_t WithoutEndMark(std::string_view text);

// Byte a DOS editor puts after a text file's last line.
inline constexpr char CtrlZ = 26;

}  // namespace xov::selection
