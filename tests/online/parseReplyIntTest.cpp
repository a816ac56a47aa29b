/*
 * Table tests for two conversions between numbers and text: reading an integer from a server
 * reply, and writing the damage of a match report.
 */
#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>

#include "online/matchReport.h"
#include "online/parseReplyInt.h"

namespace kestrune {
namespace {

TEST(parseReplyInt, TakesASignedDecimalWithWhiteSpaceAroundItAndNothingElse) {
  struct Case {
    std::string reply;
    // No value means that parsing must fail and give a non-empty error.
    std::optional<int> value;
  };
  // 2147483647 is the largest int and passes, while 2147483648 must fail instead of wrapping
  // around. White space is allowed around the number but not inside it, nor after the sign.
  const Case cases[] = {
      {"42", 42},        {"-3", -3},          {"+7", 7},           {"007", 7},
      {" 42\n", 42},     {"\t-3\r\n", -3},    {"0", 0},            {"2147483647", 2147483647},
      {"", std::nullopt},  {"  ", std::nullopt},   {"4 2", std::nullopt}, {"42abc", std::nullopt},
      {"abc", std::nullopt}, {"4.5", std::nullopt}, {"- 3", std::nullopt}, {"+-3", std::nullopt},
      {"2147483648", std::nullopt}, {"0x10", std::nullopt}, {"ok/5", std::nullopt},
  };
  for (const Case& c : cases) {
    const engine::Result<int> parsed = parseReplyInt(c.reply);
    EXPECT_EQ(parsed.ok(), c.value.has_value()) << '"' << c.reply << '"';
    if (parsed && c.value) {
      EXPECT_EQ(*parsed, *c.value) << '"' << c.reply << '"';
    } else if (!parsed) {
      EXPECT_FALSE(parsed.error().empty());
    }
  }
}

TEST(matchReportDamage, RoundsToHundredthsWithoutTrailingZeros) {
  struct Case {
    double damage;
    std::string text;
  };
  // 0.999 rounds to 1.00 and loses its zeros, giving "1". Negative, NaN and infinite damage become
  // "0".
  const Case cases[] = {
      {0, "0"},          {7, "7"},           {120.5, "120.5"},     {97.333, "97.33"},
      {12.05, "12.05"},  {0.999, "1"},       {999999.99, "999999.99"}, {-4, "0"},
      {std::numeric_limits<double>::quiet_NaN(), "0"}, {std::numeric_limits<double>::infinity(), "0"},
  };
  for (const Case& c : cases) EXPECT_EQ(matchReportDamage(c.damage), c.text) << c.damage;
}

}  // namespace
}  // namespace kestrune
