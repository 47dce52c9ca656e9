// Binding the tree's Show and Select to the rows, the flash and the list view.
#include "browser/presenter.h"

#include <utility>

#include "browser/item_rows.h"
#include "browser/list_view.h"
#include "browser/marks.h"
#include "browser/message_window.h"

namespace xov::browser {

namespace {

class BrowserPresenter final : public tree::ItemPresenter {
 public:
  void SetAppend(AppendFn append) { append_ = std::move(append); }

  void ShowFile(const tree::FileO& f, int row, bool highlighted) override {
    ShowFileRow(f, row, highlighted);
  }
  void ShowDir(const tree::DirO& d, int row, bool highlighted) override {
    ShowDirRow(d, row, highlighted);
  }
  // The line is written before the flash, so that whatever ends the run
  // while the row flashes, the pick is in the file.
  void SelectFile(tree::FileO& f) override {
    const std::string reason = append_ ? append_(f) : std::string();
    if (append_ && reason.empty()) MarkPicked(f);
    FlashFileRow(f);
    if (!reason.empty()) ShowAppendFailure(reason, InnermostView());
  }
  void SelectDir(tree::DirO& d) override { RunListView(d); }

 private:
  AppendFn append_;
};

BrowserPresenter presenter;

}  // namespace

void InstallPresenter(AppendFn append) {
  presenter.SetAppend(std::move(append));
  tree::SetPresenter(&presenter);
}

}  // namespace xov::browser
