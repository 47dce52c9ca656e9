// Which server paths may become files below the output directory: the pure
// check of the path's text (the directory walk at open time is LocalTree's).
#pragma once

#include <string>
#include <string_view>
#include <variant>

namespace xov::fetch {

struct PathRefusal {
  std::string reason;
};

// The path below the output directory for an entry's server path (its
// leading "/" dropped), or why it is refused: empty, an empty, "." or ".."
// segment, a backslash, a control byte (below 32, or 127).
std::variant<std::string, PathRefusal> LocalPath(std::string_view server_path);

}  // namespace xov::fetch
