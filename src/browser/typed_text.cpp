// Typed characters in the three encodings an index is read in.
#include "browser/typed_text.h"

#include <optional>

#include "console/cp437.h"
#include "console/text_cells.h"

namespace xov::browser {

std::string TypedBytes(const console::KeyStroke& k, console::Encoding view) {
  if (k.text == 0) {
    if (k.ch < 32 || k.Extended()) return {};
    if (k.ch < 0x80 || view == console::Encoding::Cp437)
      return std::string(1, static_cast<char>(k.ch));
  }
  // Beyond ASCII: the character itself, which a key made of a code page
  // byte alone (as tests type) names through that byte's glyph.
  const char32_t c = k.text != 0 ? k.text : console::Cp437Glyph(k.ch);
  std::string bytes;
  switch (view) {
    case console::Encoding::Cp437:
      if (k.ch != 0 && !k.Extended()) bytes += static_cast<char>(k.ch);
      break;
    case console::Encoding::Utf8:
      console::AppendUtf8(bytes, c);
      break;
    case console::Encoding::Latin1:
      if (auto byte = console::Latin1Byte(c)) bytes += static_cast<char>(*byte);
      break;
  }
  return bytes;
}

}  // namespace xov::browser
