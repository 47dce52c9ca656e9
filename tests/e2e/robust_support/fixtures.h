// Fixtures for the robustness tests: the flat million-file index, and
// whether the build runs under AddressSanitizer.
#pragma once

#include "harness/xov_launcher.h"
#include "support/flat_index.h"

namespace xov::e2e::robust {

using test_support::NumberedName;
using test_support::WriteNumberedIndex;

// True in a build with AddressSanitizer, which cannot run under ulimit -v.
constexpr bool SanitizerBuild() {
#if defined(__SANITIZE_ADDRESS__)
  return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  return true;
#else
  return false;
#endif
#else
  return false;
#endif
}

}  // namespace xov::e2e::robust
