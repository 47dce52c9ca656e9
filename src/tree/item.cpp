// Construction, lookup and disposal of tree entries.
#include "tree/item.h"

namespace xov::tree {

namespace {
ItemPresenter* presenter = nullptr;

uint8_t Upper(uint8_t c) { return (c >= 'a' && c <= 'z') ? static_cast<uint8_t>(c - 32) : c; }
}  // namespace

void SetPresenter(ItemPresenter* p) { presenter = p; }
ItemPresenter* Presenter() { return presenter; }

bool IsInStr(std::string_view sub, std::string_view text) {
  if (text.empty()) return sub.empty();
  if (sub.empty()) return false;
  if (sub.size() > text.size()) return false;
  for (size_t p = 0; p + sub.size() <= text.size(); ++p) {
    size_t k = 0;
    while (k < sub.size() && Upper(static_cast<uint8_t>(text[p + k])) ==
                                 Upper(static_cast<uint8_t>(sub[k])))
      ++k;
    if (k == sub.size()) return true;
  }
  return false;
}

ItemO::ItemO(std::string_view name, std::string_view desc, DirP mum)
    : name_(name), desc_(desc.substr(0, DescMax)), mum_(mum) {}

FileO::FileO(std::string_view name, std::string_view desc, int32_t size, DirP mum)
    : ItemO(name, desc, mum), size_(size) {}

void FileO::Show(int row, bool highlighted) {
  if (presenter) presenter->ShowFile(*this, row, highlighted);
}

void FileO::Select() {
  if (presenter) presenter->SelectFile(*this);
}

DirO::DirO(std::string_view name, std::string_view desc, DirP mum) : ItemO(name, desc, mum) {
  if (mum) {
    fname_.reserve(mum->fname_.size() + 1 + name.size());
    fname_.append(mum->fname_).append("/").append(name);
  }
}

DirO::~DirO() { Clear(); }

void DirO::Clear() {
  for (ItemP f = file_f_; f;) {
    ItemP next = f->Next();
    delete f;
    f = next;
  }
  for (ItemP d = dir_f_; d;) {
    ItemP next = d->Next();
    delete d;
    d = next;
  }
  file_f_ = file_l_ = nullptr;
  dir_f_ = dir_l_ = nullptr;
  file_nr_ = dir_nr_ = 0;
}

void DirO::Show(int row, bool highlighted) {
  if (presenter) presenter->ShowDir(*this, row, highlighted);
}

void DirO::Select() {
  if (presenter) presenter->SelectDir(*this);
}

void DirO::AddFile(std::string_view name, std::string_view desc, int32_t size) {
  FileP f = new FileO(name, desc, size, this);
  if (file_nr_ == 0) {
    file_f_ = f;
  } else {
    file_l_->next_ = f;
  }
  file_l_ = f;
  ++file_nr_;
}

void DirO::AddDir(std::string_view name, std::string_view desc) {
  DirP d = new DirO(name, desc, this);
  if (dir_nr_ == 0) {
    dir_f_ = d;
  } else {
    dir_l_->next_ = d;
  }
  dir_l_ = d;
  ++dir_nr_;
}

DirP DirO::FindDir(std::string_view path) {
  DirP here = this;
  while (!path.empty()) {
    size_t slash = path.find('/');
    std::string_view head = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    if (head.empty()) continue;
    DirP found = here->dir_f_;
    while (found && found->Name() != head) found = found->NextDir();
    if (!found) {
      here->AddDir(head, {});
      found = here->dir_l_;
    }
    here = found;
  }
  return here;
}

RootO::RootO() : DirO({}, "Root directory", nullptr) {}

}  // namespace xov::tree
