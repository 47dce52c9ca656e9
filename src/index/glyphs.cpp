// Printable form of raw index bytes: the screen's own code page glyphs, in
// UTF-8.
#include "index/glyphs.h"

#include "console/cp437.h"

namespace xov::index {

void AppendVisible(std::string& out, std::string_view text) {
  for (char c : text) {
    auto b = static_cast<unsigned char>(c);
    if (b == 0) {
      // The code page shows byte 0 as a blank; in a message the symbol for
      // null keeps it visible.
      console::AppendUtf8(out, U'\u2400');
    } else {
      console::AppendUtf8(out, console::Cp437Glyph(b));
    }
  }
}

}  // namespace xov::index
