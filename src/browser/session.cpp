// The browser's run-wide state.
#include "browser/session.h"

namespace xov::browser {

BrowserState Browser;

void ResetBrowser() {
  Browser = BrowserState();
}

}  // namespace xov::browser
