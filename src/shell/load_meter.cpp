// Drawing of the load's percentage on the start-up screen.
#include "shell/load_meter.h"

#include <utility>

#include "console/screen.h"

namespace xov::shell {

LoadMeter::LoadMeter(Now now) : now_(std::move(now)), start_(now_()) {}

void LoadMeter::operator()(uint64_t done, uint64_t total) {
  console::CurrentPlatform().CheckSignals();
  const Clock::time_point now = now_();
  if (now - start_ < After) return;
  if (shown_ && now - last_ < Every) return;
  console::GoToXY(52, 12);
  if (total == 0 && done > 0) {
    // A pipe has no size to take a share of: the amount read so far shows
    // that the load goes on.
    console::WriteInt(static_cast<int64_t>(done >> 20), 4);
    console::WriteStr(" MB");
  } else {
    console::WriteInt(total == 0 ? 100 : static_cast<int64_t>(done * 100 / total), 3);
    console::WriteChr('%');
  }
  console::ShowScr();
  last_ = now;
  shown_ = true;
}

}  // namespace xov::shell
