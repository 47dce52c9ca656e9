// Building a part of a tree apart: a block's entries go to a holder
// directory on the part's own storage, and moving them gives each entry its
// real parent and the tree's counts, as if it had been made there.
#include "tree/part.h"

#include <algorithm>

#include "tree/store.h"

namespace xov::tree {

struct Part::Holder final : TopO {
  explicit Holder(Store* store) : TopO({}, store) {}
};

// Storage of its own, faulted in by the thread that fills it.
Part::Part(std::shared_ptr<BlockPool> pool) {
  store_ = std::make_unique<Store>();
  store_->look_up = false;
  store_->arena.FillFrom(std::move(pool));
  holder_ = std::make_unique<Holder>(store_.get());
}

Part::~Part() = default;

DirP Part::Block() {
  return holder_.get();
}

void Part::EndBlock() {
  Holder& h = *holder_;
  uint64_t files_at = blocks_.empty() ? 0 : blocks_.back().files_at + blocks_.back().file_nr;
  blocks_.push_back({h.run_f_, h.run_l_, h.file_nr_, store_->block_first, h.dir_nr_, files_at});
  h.run_f_ = h.run_l_ = kNoRun;
  store_->block_first = store_->block_last = nullptr;
  h.file_nr_ = h.dir_nr_ = 0;
}

bool Part::BlockEmpty() const {
  return holder_->file_nr_ == 0 && holder_->dir_nr_ == 0;
}

void Part::GoOnIn(const Arena::Rest& rest) {
  store_->arena.GoOnIn(rest);
}

Arena::Rest Part::Ended() {
  return store_->arena.TakeRest();
}

Part::Count Part::Holds() const {
  return {store_->runs.size(), store_->dirs_apart, 1};
}

namespace {
// Room for `more` elements more, growing by at least half: parts come one
// after another.
template <typename V>
void Grow(V& v, size_t more) {
  if (v.capacity() - v.size() < more) v.reserve(std::max(v.size() + more, v.capacity() * 3 / 2));
}
}  // namespace

void Part::MakeRoom(DirO& top, const Count& more) {
  Store& tree = top.Own();
  Grow(tree.runs, more.runs);
  Grow(tree.parts, more.parts);
  Grow(tree.dirs, more.dirs);
  tree.table.Reserve(tree.dirs, more.dirs);
}

void Part::MoveBlock(size_t i, DirP into, const std::function<void()>& now_and_then) {
  const Taken& b = blocks_[i];
  Store& tree = into->Own();
  const uint64_t base = tree.files;
  if (b.file_nr > 0) {
    const FileP first_file = store_->runs[b.run_f].first;
    if (FileP last = into->FileL()) tree.next_apart.emplace(last, first_file);
    const auto first = static_cast<uint32_t>(tree.runs.size());
    for (uint32_t r = b.run_f;; ++r) {
      TextRun run = store_->runs[r];
      run.first_index = base + (run.first_index - b.files_at);
      run.dir = into;
      const bool last_run = r == b.run_l;
      run.next = last_run ? kNoRun : static_cast<uint32_t>(tree.runs.size() + 1);
      // The segment's runs are the tree's now, still in a row.
      SegmentHead& head = HeadOf(run.first);
      if (head.store != &tree) head = {&tree, static_cast<uint32_t>(tree.runs.size()), 0};
      ++head.runs;
      tree.runs.push_back(run);
      if (last_run) break;
    }
    if (into->run_l_ == kNoRun) {
      into->run_f_ = first;
    } else {
      tree.runs[into->run_l_].next = first;
    }
    into->run_l_ = static_cast<uint32_t>(tree.runs.size() - 1);
    into->file_nr_ += b.file_nr;
    tree.files += b.file_nr;
  }
  DirP d = b.dir_f;
  for (uint32_t k = 0; k < b.dir_nr; ++k) {
    if (k % 4096 == 4095 && now_and_then) now_and_then();
    DirP next = d->block_next_;
    d->links_ = {DirO::kNoDir, DirO::kNoDir};
    d->mum_ = into;
    HeadOf(d).store = &tree;  // the segment's directories are the tree's now
    d->files_before_ = static_cast<uint32_t>(
        std::min<uint64_t>(base + (d->files_before_ - b.files_at), UINT32_MAX));
    into->Enlist(tree, d);
    d = next;
  }
}

void Part::GiveTo(DirO& top) {
  Store& tree = top.Own();
  tree.next_apart.merge(store_->next_apart);
  store_->runs.Release();
  store_->dirs.Release();
  store_->table.Clear();
  std::unordered_map<const FileO*, FileP>().swap(store_->next_apart);
  tree.parts.push_back(std::move(store_));
  blocks_.Release();
  holder_.reset();
}

}  // namespace xov::tree
