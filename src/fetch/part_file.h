// A download's temporary file and its record beside where NAME goes: opened
// only when each is a plain file of its own, the temporary file given its
// name once saved, both removed when they would be left holding nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "fetch/local_tree.h"
#include "fetch/resume_record.h"

namespace xov::fetch {

// How messages name the temporary file of the place's file.
std::string PartShown(const FilePlace& place);

// The place's temporary file, opened for writing at its end (created when
// missing); refused or failed when it is a link, a directory, a FIFO or any
// other non-file, or a file with another name elsewhere.
std::variant<UniqueFd, PlaceError> OpenPart(const FilePlace& place);

// Bytes in the open temporary file.
int64_t PartSize(const UniqueFd& part);

// The record beside the temporary file; nothing when there is none or it is
// no plain file holding a record.
std::optional<ResumeRecord> ReadRecord(const FilePlace& place);

// Removes the record, if any: the bytes kept are of no version known.
void RemoveRecord(const FilePlace& place);

// Replaces the record (a new file, never written through an old name); the
// reason when it cannot.
std::string WriteRecord(const FilePlace& place, const ResumeRecord& record);

// Saves the complete temporary file to disk and gives it the file's own
// name, then closes it and removes its record; the reason when it cannot,
// the file left open.
std::string CommitPart(const FilePlace& place, UniqueFd& part);

// Closes the temporary file, keeping it and its record when it holds bytes
// (for the next run).
void ClosePart(const FilePlace& place, UniqueFd& part);

// Closes and removes the temporary file and its record, so the file starts
// afresh; false when it cannot be removed.
bool DropPart(const FilePlace& place, UniqueFd& part);

}  // namespace xov::fetch
