// The run's view encoding: code page 437 until the load's guess or the user
// says otherwise.
#include "console/encoding.h"

namespace xov::console {

namespace {
Encoding view = Encoding::Cp437;
}  // namespace

Encoding ViewEncoding() {
  return view;
}

void SetViewEncoding(Encoding e) {
  view = e;
}

}  // namespace xov::console
