// The 8.3 rule for an index file's own name: xov refuses any other name,
// and xov-get links a longer one to a name that keeps it.
#pragma once

#include <string_view>

namespace xov {

// A stem of at most eight characters and, after the first dot, at most
// three more.
inline bool IsShortName(std::string_view base) {
  const size_t dot = base.find('.');
  return dot == std::string_view::npos ? base.size() <= 8 : dot <= 8 && base.size() - dot - 1 <= 3;
}

}  // namespace xov
