/*
 * Checks rounding, number formatting, integer parsing and splitting, mostly from tables of inputs
 * and expected results. A failing table row prints its input, so it can be told from its
 * neighbours. New edge cases belong in the tables as further rows.
 */
#include "engine/util/Format.h"

#include <climits>
#include <cmath>

#include <gtest/gtest.h>

namespace {

using namespace engine;

TEST(Format, RoundHalfEven) {
  // Ties go to the even neighbour, so 12.5 gives 12 but 13.5 gives 14. Values beyond int stop at
  // its limits, and NaN gives 0.
  const struct { double in; int out; } cases[] = {
      {12.5, 12}, {13.5, 14}, {-2.5, -2}, {-3.5, -4}, {0.5, 0}, {1.5, 2}, {2.4999, 2},
      {2.5001, 3}, {-0.4, 0}, {-1.6, -2}, {7.0, 7}, {1e12, INT_MAX}, {-1e12, INT_MIN}, {NAN, 0}};
  for (const auto& c : cases) EXPECT_EQ(roundHalfEven(c.in), c.out) << c.in;
}

TEST(Format, GeneralNumberFormat) {
  // At most seven significant digits: 12345.678 becomes 12345.68. Negative zero loses its sign.
  const struct { double in; const char* out; } cases[] = {
      {150, "150"},     {97.5, "97.5"},       {0.35, "0.35"},     {-3, "-3"},
      {0, "0"},         {-0.0, "0"},          {1.0 / 3, "0.3333333"}, {2.5f, "2.5"},
      {1234567, "1234567"}, {0.1f, "0.1"},    {100.10, "100.1"},  {12345.678, "12345.68"}};
  for (const auto& c : cases) EXPECT_EQ(formatNumber(c.in), c.out) << c.in;
  EXPECT_EQ(formatInt(-42), "-42");
  // Too large for 32 bits, so the argument must not pass through an int.
  EXPECT_EQ(formatInt(9000000000LL), "9000000000");
}

TEST(Format, ParseIntAcceptsOnlyWholeDecimals) {
  const struct { const char* in; std::optional<int> out; } cases[] = {
      {"0", 0},          {"007", 7},         {"-12", -12},    {"+5", 5},
      {"2147483647", INT_MAX}, {"-2147483648", INT_MIN},
      {"2147483648", std::nullopt}, {"", std::nullopt}, {" 5", std::nullopt}, {"5 ", std::nullopt},
      {"5x", std::nullopt}, {"1.5", std::nullopt}, {"+", std::nullopt}, {"-", std::nullopt},
      {"+-5", std::nullopt}, {"0x10", std::nullopt}};
  for (const auto& c : cases) {
    const Result<int> parsed = parseInt(c.in);
    EXPECT_EQ(parsed.ok(), c.out.has_value()) << '"' << c.in << '"';
    // The value is compared only when both sides have one, so neither dereference can meet an
    // empty result.
    if (parsed && c.out) {
      EXPECT_EQ(*parsed, *c.out) << '"' << c.in << '"';
    } else if (!parsed) {
      EXPECT_NE(parsed.error().find(c.in), std::string::npos) << parsed.error();
    }
  }
}

TEST(Format, SplitKeepsEmptyParts) {
  using Parts = std::vector<std::string>;
  EXPECT_EQ(split("a/b/c", '/'), (Parts{"a", "b", "c"}));
  EXPECT_EQ(split("a//b", '/'), (Parts{"a", "", "b"}));
  EXPECT_EQ(split("/a/", '/'), (Parts{"", "a", ""}));
  // Parts number one more than separators, so even empty text gives one part.
  EXPECT_EQ(split("", '/'), (Parts{""}));
  EXPECT_EQ(split("abc", '/'), (Parts{"abc"}));
}

}  // namespace
