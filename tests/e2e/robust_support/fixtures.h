// Fixtures for the robustness tests: the flat million-file index, and
// whether the build runs under AddressSanitizer.
#pragma once

#include <cstdint>
#include <string>

#include "harness/xov_launcher.h"

namespace xov::e2e::robust {

// One root directory holding `files` files named <letter><7 digits>.zip,
// the letters a to z in order, each with the description "File number N".
void WriteFlatIndex(const std::string& path, int files);
// The name of file `i` of that index.
std::string FlatName(int i, int files);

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
