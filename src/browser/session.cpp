// The browser's run-wide state.
#include "browser/session.h"

namespace xov::browser {

bool Quit = false;
std::string SStr;

}  // namespace xov::browser
