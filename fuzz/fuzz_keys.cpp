// Fuzzes the key decoder: whatever the bytes, it takes bytes only when it
// decides something, never more than it has, never gives the extended-key
// mark 224 as a character, and gives Esc only for a lone ESC.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/key_decoder.h"

using xov::platform::DecodeKey;
using xov::platform::KeyEvent;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // The first byte picks the mode; the rest is the input, decoded to the end
  // as the terminal would once the wait has run out.
  bool utf8 = (data[0] & 1) != 0;
  bool expire_each = (data[0] & 2) != 0;
  std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  while (!rest.empty()) {
    auto d = DecodeKey(rest, expire_each, utf8);
    if (d.event == KeyEvent::NeedMore) {
      if (d.used != 0) std::abort();
      if (expire_each) std::abort();  // an expired wait always decides
      d = DecodeKey(rest, true, utf8);
      if (d.event == KeyEvent::NeedMore) std::abort();
    }
    if (d.used == 0 || d.used > rest.size()) std::abort();
    if (d.event == KeyEvent::Key) {
      if (d.key.ch == 224) std::abort();
      if (d.key.ch == 0 && d.key.scan == 0) std::abort();
      if (d.key.ch == 27 && !(d.used == 1 && rest[0] == '\x1b')) std::abort();
    }
    rest.remove_prefix(d.used);
  }
  return 0;
}
