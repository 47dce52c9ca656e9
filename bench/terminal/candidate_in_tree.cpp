// Links the candidate substring test in place of the tree's own, for the
// build of the key benchmark that measures the keys with it (the linker
// keeps this first definition; see CMakeLists.txt). No program uses this.
#include "fast_is_in_str.h"
#include "tree/item.h"

namespace xov::tree {

bool IsInStr(std::string_view sub, std::string_view text) {
  return bench::FastIsInStr(sub, text);
}

}  // namespace xov::tree
