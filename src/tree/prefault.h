// Faulting in the pages of a big tree's arena on a helper thread, a few
// megabytes ahead of where the load writes, so that the kernel's zeroing of
// fresh pages (a third of a big load) runs beside the parse instead of in it.
#pragma once

#include <cstddef>

namespace xov::tree {

// Asks for the pages of [p, p + n) to be faulted in, for `owner`. Does
// nothing where the kernel cannot fault pages in without writing them.
void Prefault(const void* owner, char* p, size_t n);
// Drops what `owner` asked for and waits until none of it is in hand, so
// that its blocks can be given back.
void ForgetPrefaults(const void* owner);

}  // namespace xov::tree
