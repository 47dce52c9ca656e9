// The item tree: files and directories of an index, below one root.
// Entries are created only through their parent (AddFile, AddDir), stay in
// index order, and are never changed after the load.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace xov::tree {

class ItemO;
class FileO;
class DirO;
class RootO;
using ItemP = ItemO*;
using FileP = FileO*;
using DirP = DirO*;

// Descriptions are kept to this many characters.
inline constexpr size_t DescMax = 54;

// True when sub occurs in text, the letters a-z compared without case.
bool IsInStr(std::string_view sub, std::string_view text);

// How entries draw themselves and what choosing one does belong to the
// browser, which lies above the tree; it installs its presenter here.
class ItemPresenter {
 public:
  virtual ~ItemPresenter() = default;
  virtual void ShowFile(const FileO& f, int row, bool highlighted) = 0;
  virtual void ShowDir(const DirO& d, int row, bool highlighted) = 0;
  virtual void SelectFile(FileO& f) = 0;
  virtual void SelectDir(DirO& d) = 0;
};
void SetPresenter(ItemPresenter* presenter);
ItemPresenter* Presenter();

class ItemO {
 public:
  virtual ~ItemO() = default;
  ItemO(const ItemO&) = delete;
  ItemO& operator=(const ItemO&) = delete;

  // Draws the entry on list row `row` (0 = top screen row).
  virtual void Show(int row, bool highlighted) = 0;
  // What Enter on the entry does.
  virtual void Select() = 0;
  // The search string occurs in the description or else in the name.
  bool Matches(std::string_view s) const { return IsInStr(s, Desc()) || IsInStr(s, Name()); }

  std::string_view Name() const { return name_; }
  std::string_view Desc() const { return desc_; }
  ItemP Next() const { return next_; }
  DirP Mum() const { return mum_; }

 protected:
  ItemO(std::string_view name, std::string_view desc, DirP mum);

 private:
  friend class DirO;
  std::string name_;
  std::string desc_;
  ItemP next_ = nullptr;
  DirP mum_ = nullptr;
};

class FileO final : public ItemO {
 public:
  FileO(std::string_view name, std::string_view desc, int32_t size, DirP mum);
  void Show(int row, bool highlighted) override;
  void Select() override;
  int32_t Size() const { return size_; }
  FileP NextFile() const { return static_cast<FileP>(Next()); }

 private:
  int32_t size_;
};

class DirO : public ItemO {
 public:
  DirO(std::string_view name, std::string_view desc, DirP mum);
  // Disposes of every file, then every subdirectory with its subtree.
  ~DirO() override;
  void Show(int row, bool highlighted) override;
  void Select() override;

  // Path from the root: the parent's FName, "/", Name; empty for the root.
  std::string_view FName() const { return fname_; }
  uint32_t FileNr() const { return file_nr_; }
  uint32_t DirNr() const { return dir_nr_; }
  FileP FileF() const { return file_f_; }
  FileP FileL() const { return file_l_; }
  DirP DirF() const { return dir_f_; }
  DirP DirL() const { return dir_l_; }
  DirP NextDir() const { return static_cast<DirP>(Next()); }

  void AddFile(std::string_view name, std::string_view desc, int32_t size);
  void AddDir(std::string_view name, std::string_view desc);
  // The directory a slash-separated path leads to from here. A directory on
  // the path that does not exist yet is created (empty description), so a
  // block always lands at its own path; empty segments are skipped and the
  // empty path names this directory.
  DirP FindDir(std::string_view path);

 protected:
  // Drops every entry; the directory itself stays, empty.
  void Clear();

 private:
  std::string fname_;
  uint32_t file_nr_ = 0;
  FileP file_f_ = nullptr;
  FileP file_l_ = nullptr;
  uint32_t dir_nr_ = 0;
  DirP dir_f_ = nullptr;
  DirP dir_l_ = nullptr;
};

// The root directory: a static object that owns the whole tree.
class RootO final : public DirO {
 public:
  RootO();
  // Frees the tree but not the root, which is left empty.
  void Done() { Clear(); }
};

}  // namespace xov::tree
