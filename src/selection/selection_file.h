// The selection file FILES.GET: prepared at start, one entry line appended
// per pick, closed at the end. Every line reaches the file with one write at
// its end, so a kill loses no pick and two programs appending to the same
// file never mix parts of their lines.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

#include "support/unique_fd.h"
#include "tree/item.h"

namespace xov::selection {

class SelectionFile {
 public:
  SelectionFile() = default;
  SelectionFile(const SelectionFile&) = delete;
  SelectionFile& operator=(const SelectionFile&) = delete;

  // Opens `path` for appending (creating it when missing), cuts a DOS
  // end-of-file marker after its last line end, and writes `server_line` as a header unless the
  // last header of the file's first group of lines already is that text. `base_dir` is the
  // directory on the server that the index's root stands for; it prefixes
  // every path written. Empty on success, otherwise the reason the file
  // cannot be used: missing rights, not a regular file, a failed write.
  std::string Prepare(std::string_view server_line, std::string base_dir,
                      const std::string& path = "FILES.GET");

  const std::string& BaseDir() const { return base_dir_; }

  // The paths of the entry lines the file already held when it was prepared,
  // under every header naming this run's server, as written (BaseDir first).
  const std::vector<std::string>& ListedAtStart() const { return listed_at_start_; }

  // Appends the entry line of `f`. Empty on success, otherwise the system's
  // reason; a failed append leaves the file as it was and the next one tries
  // afresh. A file removed or renamed away since the last append is created
  // again, header first. `utf8`: the index is read as UTF-8 (see EntryLine).
  std::string Append(const tree::FileO& f, bool utf8 = false);

  // Takes every entry line of `entry_path` out of the groups under this
  // run's server, leaving every other byte as it was. The file is read
  // afresh under the lock the appends take, so another program's picks stay;
  // the new text goes into a file beside it, flushed to disk, then renamed
  // over it with its permissions. Empty on success (also when no line
  // matched or the file is gone), otherwise the reason, the file unchanged.
  std::string Unpick(std::string_view entry_path);

  // The paths of the entry lines under this run's server in the file now,
  // in file order, each once. Empty on success, otherwise the reason.
  std::string Picks(std::vector<std::string>& paths);

  // Safe to call on every way out, any number of times.
  void Close();

 private:
  // A file that the name leads to after several tries is taken as it is.
  static constexpr int MaxAttempts = 5;

  std::string Reopen();
  std::string ReadyForEntries();
  std::string AppendLine(std::string_view line);
  void NoteSize();

  UniqueFd fd_;
  std::string path_;
  std::string server_line_;
  std::string base_dir_;
  std::vector<std::string> listed_at_start_;
  bool unended_ = false;   // the file's last line lacks its line end
  bool prepared_ = false;  // Reopen has succeeded since Prepare
  // The file's size after this run last wrote to it; another size means
  // another program wrote since.
  off_t known_size_ = -1;
};

}  // namespace xov::selection
