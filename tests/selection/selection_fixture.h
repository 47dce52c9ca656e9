// What every selection-file test starts from: a scratch directory, the
// path of a FILES.GET in it (not made yet), and a selection file object
// closed after the test.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "selection/selection_file.h"
#include "support/selection_lines.h"
#include "support/temp_dir.h"

namespace xov::selection {

using test_support::EntryLine;
using test_support::ReadWhole;
using test_support::TempDir;
using test_support::WriteWhole;

class SelectionFixture : public ::testing::Test {
 protected:
  void TearDown() override { sf_.Close(); }

  TempDir dir_;
  SelectionFile sf_;
  const std::string path_ = dir_.File("FILES.GET");
};

}  // namespace xov::selection
