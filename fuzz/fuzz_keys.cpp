// Fuzzes the key decoder, inside bracketed pastes and out: whatever the
// bytes, it takes bytes only when it decides something, never more than it
// has, never gives the extended-key mark 224 as a character, and gives Esc
// only for a lone ESC; a paste gives no key but its end. And however the
// bytes come apart on their way, the keys are those of the bytes read
// whole, as long as the wait runs out only when nothing more is coming.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/key_decoder.h"

using xov::platform::Decoded;
using xov::platform::DecodeKey;
using xov::platform::DecodePasted;
using xov::platform::KeyEvent;

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

// Checks one decision about `rest`.
void CheckDecided(const Decoded& d, std::string_view rest, bool pasting) {
  Check(d.used != 0 && d.used <= rest.size());
  if (d.event != KeyEvent::Key) return;
  Check(d.key.ch != 224);
  Check(d.key.ch != 0 || d.key.scan != 0);
  if (pasting) {
    Check(d.key.ch != 0 || d.key.scan == xov::console::PasteEndScan);
    Check(d.key.ch != 27 || rest[0] == '\x1b');
  } else {
    Check(d.key.ch != 27 || (d.used == 1 && rest[0] == '\x1b'));
  }
}

struct Event {
  KeyEvent event;
  uint8_t ch, scan;
  bool operator==(const Event&) const = default;
};

// Decodes what is pending as the terminal does: within the wait while more
// may come, with the wait run out at the end; a paste's start and end
// switch `pasting`.
void Decode(std::string& pending, bool at_end, bool utf8, bool& pasting, std::vector<Event>& out) {
  std::string_view rest = pending;
  for (;;) {
    auto decode = pasting ? DecodePasted : DecodeKey;
    Decoded d = decode(rest, false, utf8);
    if (d.event == KeyEvent::NeedMore) {
      Check(d.used == 0);
      if (!at_end || rest.empty()) break;
      d = decode(rest, true, utf8);
      Check(d.event != KeyEvent::NeedMore);  // an expired wait always decides
    } else {
      // What is decided within the wait stands once it runs out.
      Decoded late = decode(rest, true, utf8);
      Check(late.event == d.event && late.used == d.used && late.key.ch == d.key.ch &&
            late.key.scan == d.key.scan);
    }
    CheckDecided(d, rest, pasting);
    out.push_back({d.event, d.key.ch, d.key.scan});
    if (d.event == KeyEvent::Key && d.key.ch == 0) {
      if (d.key.scan == xov::console::PasteBeginScan) pasting = true;
      if (d.key.scan == xov::console::PasteEndScan) pasting = false;
    }
    rest.remove_prefix(d.used);
  }
  pending.erase(0, pending.size() - rest.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  // The first byte picks the mode, the second where the input comes apart;
  // the rest is the input.
  bool utf8 = (data[0] & 1) != 0;
  uint32_t cuts = data[1] * 2654435761u | 1;
  std::string_view input(reinterpret_cast<const char*>(data + 2), size - 2);

  std::vector<Event> whole, split;
  std::string pending(input);
  bool pasting = false;
  Decode(pending, true, utf8, pasting, whole);
  Check(pending.empty());

  pending.clear();
  pasting = false;
  for (size_t at = 0; at < input.size();) {
    cuts ^= cuts << 13, cuts ^= cuts >> 17, cuts ^= cuts << 5;
    size_t n = 1 + cuts % 8;
    if (n > input.size() - at) n = input.size() - at;
    pending.append(input.substr(at, n));
    at += n;
    Decode(pending, at == input.size(), utf8, pasting, split);
  }
  Check(pending.empty());
  Check(split == whole);
  return 0;
}
