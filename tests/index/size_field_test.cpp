// The size field: the run of digits that ends in column 23.
#include "index/size_field.h"

#include <gtest/gtest.h>

#include <string>

namespace xov::index {
namespace {

// `text` placed so that its last character stands in column `last`.
std::string At(const std::string& text, size_t last, const std::string& after = "") {
  return std::string(last - text.size(), ' ') + text + after;
}

TEST(SizeField, ValidAndMalformedFields) {
  struct Case {
    std::string line;
    std::optional<int32_t> size;
  } cases[] = {
      {At("4120", 23, "  About"), 4120},
      {At("98765", 23), 98765},
      {At("0", 23), 0},
      {At("41x0", 23), 0},  // only the run that ends in column 23 counts
      {At("12 345", 23), 345},
      {At("2147483647", 23), 2147483647},
      {At("2147483648", 23), std::nullopt},
      {At("99999999999999999999", 23), std::nullopt},
      {At("0000000000000000000042", 23), 42},  // leading zeros, from column 2
      {std::string(1, '0') + At("0000000000000000000042", 23).substr(1), 42},  // and column 1
      {"12345678901234567890123", std::nullopt},                               // 23 digits: too big
      {"00000000000000000000001", 1},
      {At("412", 22, "    About"), std::nullopt},  // last digit in column 22
      {At("412", 22), 412},                        // ... when the line ends there
      {At("412", 21), std::nullopt},               // fewer than 22 characters
      {At("12", 23, "9"), 12},                     // column 24 is not read
      {At("x", 23), std::nullopt},
      {At("12345678", 23), 12345678},
      {At("123456789", 23), 123456789},
      {std::string(30, ' '), std::nullopt},
      {"", std::nullopt},
      {"readme.txt         4120", 4120},
      {"readme.txt 4120       1  desc", 1},
      {"name\t\t\t\t\t\t\t\t\t\t\t\t\t7", std::nullopt},  // 18 characters
  };
  for (const Case& c : cases) EXPECT_EQ(SizeField(c.line), c.size) << '"' << c.line << '"';
}

}  // namespace
}  // namespace xov::index
