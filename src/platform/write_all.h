// Writing a whole byte string to a descriptor that may be non-blocking: the
// terminal's open file is shared with the shell and whatever else runs in
// it, and any of them may have set O_NONBLOCK on it.
#pragma once

#include <string_view>

namespace xov::platform {

// Writes all of `bytes` to `fd`, waiting while it is full; false when the
// descriptor fails (a terminal gone), with the rest unwritten.
bool WriteAll(int fd, std::string_view bytes);

}  // namespace xov::platform
