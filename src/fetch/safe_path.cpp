// Refuses server paths that could land anywhere but below the output
// directory, or that no file name should hold.
#include "fetch/safe_path.h"

#include <cstdio>

namespace xov::fetch {

std::variant<std::string, PathRefusal> LocalPath(std::string_view server_path) {
  // Xov run with -host:/ writes "//dir/name": every leading "/" goes.
  size_t first = server_path.find_first_not_of('/');
  if (first == server_path.npos) return PathRefusal{"no file name"};
  std::string_view rel = server_path.substr(first);
  for (unsigned char c : rel) {
    if (c == '\\') return PathRefusal{"a backslash"};
    if (c < 32 || c == 127) {
      char code[8];
      std::snprintf(code, sizeof code, "%d", c);
      return PathRefusal{std::string("a control character (byte ") + code + ")"};
    }
  }
  size_t pos = 0;
  while (true) {
    size_t slash = rel.find('/', pos);
    std::string_view seg = rel.substr(pos, slash == rel.npos ? rel.npos : slash - pos);
    if (seg.empty()) return PathRefusal{"an empty segment"};
    if (seg == ".") return PathRefusal{"a \".\" segment"};
    if (seg == "..") return PathRefusal{"a \"..\" segment"};
    if (slash == rel.npos) break;
    pos = slash + 1;
  }
  return std::string(rel);
}

}  // namespace xov::fetch
