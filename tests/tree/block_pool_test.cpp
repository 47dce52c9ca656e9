// The block pool: blocks taken by threads side by side never overlap, each
// thread's first ones lie in a huge page of its own, a block bigger than a
// region still comes whole, and giving back the tail or a thread's rest
// leaves what was written in taken blocks alone.
#include "tree/block_pool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <thread>
#include <utility>
#include <vector>

namespace xov::tree {
namespace {

TEST(BlockPool, BlocksTakenSideBySideAreTheTakersOwn) {
  BlockPool pool(3 << 20);  // small, so the threads run through regions
  constexpr int kThreads = 6, kBlocks = 60;
  std::vector<std::vector<std::pair<char*, size_t>>> taken(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&pool, &taken, t] {
      for (int k = 0; k < kBlocks; ++k) {
        const size_t n = size_t{4096} * static_cast<size_t>(1 + (k * 7 + t) % 40);
        char* p = pool.Take(n);
        std::memset(p, 'a' + t, n);
        taken[static_cast<size_t>(t)].push_back({p, n});
      }
    });
  }
  for (std::thread& th : threads) th.join();
  std::vector<std::pair<char*, size_t>> all;
  for (int t = 0; t < kThreads; ++t) {
    for (auto [p, n] : taken[static_cast<size_t>(t)]) {
      EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 4096, 0u);
      EXPECT_TRUE(std::all_of(p, p + n, [t](char c) { return c == 'a' + t; }))
          << "a block of thread " << t << " was written by another";
      all.push_back({p, n});
    }
  }
  std::sort(all.begin(), all.end());
  for (size_t i = 1; i < all.size(); ++i)
    EXPECT_LE(all[i - 1].first + all[i - 1].second, all[i].first);
}

TEST(BlockPool, ABlockBiggerThanARegionAndTheTailGivenBack) {
  BlockPool pool(2 << 20);
  char* small = pool.Take(100);  // rounded up to a page
  std::memset(small, 's', 4096);
  const size_t big = size_t{5} << 20;
  char* p = pool.Take(big);
  std::memset(p, 'b', big);
  char* after = pool.Take(4096);
  std::memset(after, 'c', 4096);
  pool.GiveBackTail();
  EXPECT_TRUE(std::all_of(small, small + 4096, [](char c) { return c == 's'; }));
  EXPECT_TRUE(std::all_of(p, p + big, [](char c) { return c == 'b'; }));
  EXPECT_TRUE(std::all_of(after, after + 4096, [](char c) { return c == 'c'; }));
  // The pool goes on after the tail is given back, with fresh pages.
  char* later = pool.Take(4096);
  EXPECT_TRUE(std::all_of(later, later + 4096, [](char c) { return c == 0; }));
}

TEST(BlockPool, EachThreadFillsAHugePageOfItsOwnFirst) {
  BlockPool pool(64 << 20);
  constexpr int kThreads = 4, kBlocks = 8;  // 8 x 128 KiB: within one huge page
  constexpr size_t kBlock = size_t{128} << 10;
  std::vector<std::vector<char*>> taken(kThreads);
  std::vector<char*> small(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      auto& mine = taken[static_cast<size_t>(t)];
      small[static_cast<size_t>(t)] = pool.TakeSmall(64 << 10, 16 << 10);
      std::memset(small[static_cast<size_t>(t)], 'A' + t, 64 << 10);
      for (int k = 0; k < kBlocks; ++k) {
        mine.push_back(pool.Take(kBlock));
        std::memset(mine.back(), 'a' + t, kBlock);
      }
      pool.GiveBackOwn();  // the rest of its page, not what it wrote
    });
  }
  for (std::thread& th : threads) th.join();
  pool.GiveBackTail();
  std::vector<uintptr_t> pages;
  for (int t = 0; t < kThreads; ++t) {
    const auto& mine = taken[static_cast<size_t>(t)];
    const uintptr_t page = reinterpret_cast<uintptr_t>(mine[0]) / kHugePage;
    for (char* p : mine) {
      EXPECT_EQ(reinterpret_cast<uintptr_t>(p) / kHugePage, page) << "thread " << t;
      EXPECT_TRUE(std::all_of(p, p + kBlock, [t](char c) { return c == 'a' + t; }));
    }
    pages.push_back(page);
    char* s = small[static_cast<size_t>(t)];
    EXPECT_EQ(reinterpret_cast<uintptr_t>(s) % (16 << 10), 0u);
    EXPECT_TRUE(std::all_of(s, s + (64 << 10), [t](char c) { return c == 'A' + t; }));
  }
  std::sort(pages.begin(), pages.end());
  EXPECT_EQ(std::adjacent_find(pages.begin(), pages.end()), pages.end())
      << "two threads began in the same huge page";
}

}  // namespace
}  // namespace xov::tree
