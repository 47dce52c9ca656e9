// The encoding switch and its window, in the other windows' colours.
#include "browser/encoding_window.h"

#include <string>

#include "browser/notice_window.h"
#include "browser/window.h"
#include "console/colours.h"
#include "console/keyboard.h"
#include "console/screen.h"

namespace xov::browser {

using namespace console;

namespace {

constexpr std::string_view Label = "Text shown as ";

void Draw() {
  DrawNotice(std::string(Label) + std::string(EncodingName(ViewEncoding())));
}

}  // namespace

Encoding NextEncoding(Encoding enc) {
  switch (enc) {
    case Encoding::Cp437:
      return Encoding::Utf8;
    case Encoding::Utf8:
      return Encoding::Latin1;
    case Encoding::Latin1:
      break;
  }
  // Latin1 leaves the switch and lands here, which closes the round.
  return Encoding::Cp437;
}

void SwitchEncoding(Backdrop& back) {
  KeyStroke k;
  // Each pass switches first and redraws the list in the new encoding, then draws the window on
  // top; the other order would let the list overwrite it.
  do {
    SetViewEncoding(NextEncoding(ViewEncoding()));
    back.Refit();
    Draw();
    k = WaitForClosingKey(&back, Draw);
    // Normal list rows keep the current background, so it must be Back before the next Refit or
    // Restore draws them.
    TextBackground(Back);
  } while (!Quit && k == KeyStroke::Ext(AltE));
  if (!Quit) back.Restore(NoticeFirstRow, NoticeLastRow);
}

}  // namespace xov::browser
