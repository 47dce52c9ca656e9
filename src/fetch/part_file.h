// A download's NAME.part beside where NAME goes: opened only when it is a
// plain file of its own, given its name once saved, and removed when it
// would be left holding nothing.
#pragma once

#include <cstdint>
#include <string>
#include <variant>

#include "fetch/local_tree.h"

namespace xov::fetch {

std::string PartName(const std::string& name);

// The place's NAME.part, opened for writing at its end (created when
// missing); refused or failed when it is a link, a directory, a FIFO or any
// other non-file, or a file with another name elsewhere.
std::variant<UniqueFd, PlaceError> OpenPart(const FilePlace& place);

// Bytes in the open .part.
int64_t PartSize(const UniqueFd& part);

// Saves the complete .part to disk and gives it the file's own name, then
// closes it; the reason when it cannot, the .part left open.
std::string CommitPart(const FilePlace& place, UniqueFd& part);

// Closes the .part, keeping it when it holds bytes (for the next run).
void ClosePart(const FilePlace& place, UniqueFd& part);

// Closes and removes the .part, so the file starts afresh; false when it
// cannot be removed.
bool DropPart(const FilePlace& place, UniqueFd& part);

}  // namespace xov::fetch
