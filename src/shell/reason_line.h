// The line that follows an early end's message and names the system's
// reason for it, such as "xov: nosuch.txt: No such file or directory".
#pragma once

#include <string>
#include <string_view>

namespace xov::shell {

// "xov: " `name` ": " `reason`, ended by CR LF.
std::string ReasonLine(std::string_view name, std::string_view reason);

// Why the index file `name` cannot be read, as the system words it: the
// error of opening it, or that it is a directory. Empty when it opens.
std::string OpenFailureReason(const std::string& name);

}  // namespace xov::shell
