// The selection file FILES.GET: prepared at start, one entry line appended
// per pick, closed at the end. Every line reaches the file with one write at
// its end, so a kill loses no pick and two programs appending to the same
// file never mix parts of their lines.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tree/item.h"

namespace xov::selection {

// Directory on the server that the index's root stands for; prefixes every
// path written.
extern std::string BaseDir;

// Opens the file for appending (creating it when missing), cuts a Ctrl-Z
// at its end, and writes `server_line` as a header unless the last header of
// the file's first group of lines already is that text. False when the file
// cannot be used: missing rights, not a regular file, a failed write.
bool PrepareSelectionFile(std::string_view server_line, const std::string& path = "FILES.GET");

// The paths of the entry lines the file already held when it was prepared,
// under every header naming this run's server, as written (BaseDir first).
const std::vector<std::string>& ListedAtStart();

// Appends the entry line of `f`. Empty on success, otherwise the system's
// reason; a failed append leaves the file as it was and the next one tries
// afresh. A file removed or renamed away since the last append is created
// again, header first.
std::string AppendSelection(const tree::FileO& f);

// Safe to call on every way out, any number of times.
void CloseSelectionFile();

}  // namespace xov::selection
