#include "server/Validation.h"

#include <gtest/gtest.h>

namespace kestrune::server {
namespace {

TEST(Validation, EmailAddressesAreNormalisedOrRefused) {
  const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
      {"Me@Example.COM", "me@example.com"},
      {"first.last+tag@mail.example.org", "first.last+tag@mail.example.org"},
      {"o'hara@example.com", "o'hara@example.com"},
      {"plain", std::nullopt},
      {"@example.com", std::nullopt},
      {"me@", std::nullopt},
      {"me@localhost", std::nullopt},
      {"me@@example.com", std::nullopt},
      {"me@exa mple.com", std::nullopt},
      {"me @example.com", std::nullopt},
      {"me@example.com\r\nBcc: x@y.com", std::nullopt},
      {"me@-example.com", std::nullopt},
      {"me@example..com", std::nullopt},
      {".me@example.com", std::nullopt},
      {"m\xc3\xa9@example.com", std::nullopt},
      {std::string(65, 'a') + "@example.com", std::nullopt},
      {"a@" + std::string(250, 'b') + ".com", std::nullopt},
  };
  for (const auto& [input, expected] : cases) {
    SCOPED_TRACE(input);
    EXPECT_EQ(normaliseEmail(input), expected);
  }
}

TEST(Validation, NumbersAreDecimalDigitsWithinBounds) {
  EXPECT_EQ(parsePlayerId("2147483647"), 2147483647);
  EXPECT_EQ(parsePlayerId("2147483648"), std::nullopt);
  EXPECT_EQ(parsePlayerId("0"), std::nullopt);
  EXPECT_EQ(parsePlayerId("+5"), std::nullopt);
  EXPECT_EQ(parsePlayerId(" 5"), std::nullopt);
  EXPECT_EQ(parsePlayerId("99999999999999999999999"), std::nullopt);
  EXPECT_EQ(parsePlayerId(""), std::nullopt);
  EXPECT_EQ(parseHundredths("12.5", 100000), 1250);
  EXPECT_EQ(parseHundredths("0.05", 100000), 5);
  EXPECT_EQ(parseHundredths("1000", 100000), 100000);
  EXPECT_EQ(parseHundredths("1000.01", 100000), std::nullopt);
  EXPECT_EQ(parseHundredths("1.", 100000), std::nullopt);
  EXPECT_EQ(parseHundredths(".5", 100000), std::nullopt);
  EXPECT_EQ(parseHundredths("1e3", 100000), std::nullopt);
  EXPECT_EQ(formatHundredths(1250), "12.5");
  EXPECT_EQ(formatHundredths(1205), "12.05");
  EXPECT_EQ(formatHundredths(1200), "12");
  EXPECT_EQ(formatHundredths(0), "0");
}

}  // namespace
}  // namespace kestrune::server
