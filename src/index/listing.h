// The `ls -lR` listing reader: a second input format beside the index,
// told by its first lines and read into the same tree.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "index/input.h"
#include "index/load_result.h"
#include "tree/item.h"

namespace xov::index {

// True when text beginning with `ahead` is a listing: after blank lines, a
// `total N` line (followed by an entry line, a blank line or the end), or a
// header line ending in ":" followed by `total N`. An index begins with its
// root's entries, and a real one with none of these lines.
// `whole` says that `ahead` is all the text; else a line it holds no line
// end of may go on beyond it, and tells nothing.
bool IsListing(std::string_view ahead, bool whole);

// One line of a listing as the reader sees it.
struct ListingLine {
  enum Kind { Blank, Total, Header, Dir, File, Skipped, Unknown };
  Kind kind = Unknown;
  std::string_view name;    // an entry's name, a header's path
  std::string_view date;    // as the line gives it
  std::string_view target;  // a link's, empty for any other entry
  int64_t size = 0;
};

// What `line` (without its line end) is. Devices, pipes, sockets and the
// "." and ".." entries are Skipped.
ListingLine ReadListingLine(std::string_view line);

// Where the threaded parse may cut a listing: after any line, since each
// line stands on its own and a part that begins inside a directory goes on
// in it.
bool ListingMayCutAfter(std::string_view line);

// Adds the entry `l` (a Dir or File line) to `dir`.
void AddListed(tree::DirO& dir, const ListingLine& l);

// The directory a header's `path` names, made when missing: below the root
// that the first header called `root_path` (empty when there was none).
tree::DirP ListedDir(tree::RootO& root, std::string_view path, std::string_view root_path);

// Reads the rest of the listing `f00` has open into `root`, with the lines
// it skipped counted into `result`.
void ParseListing(tree::RootO& root, InputO& f00, LoadResult& result);

}  // namespace xov::index
