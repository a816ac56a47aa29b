/*
 * Checks a map that is looked up by key but walked in order of insertion. Iteration, access by
 * position and lookup by key must keep agreeing after updates, clear() and growth to many entries.
 */
#include "engine/util/OrderedMap.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using Kills = engine::OrderedMap<std::string, int>;

std::vector<std::string> keys(const Kills& map) {
  std::vector<std::string> out;
  for (const auto& entry : map) out.push_back(entry.first);
  return out;
}

TEST(OrderedMap, KeepsInsertionOrderAcrossUpdates) {
  Kills kills;
  kills["zeta"] += 1;
  kills["alpha"] += 2;
  kills["mid"] = 0;
  kills["zeta"] += 5;  // an update does not move the entry
  EXPECT_EQ(keys(kills), (std::vector<std::string>{"zeta", "alpha", "mid"}));
  EXPECT_EQ(kills.size(), 3u);
  // The first entry took both additions, 1 + 5, and kept its place.
  EXPECT_EQ(kills.at(0).second, 6);
  EXPECT_EQ(kills.at(1).first, "alpha");
}

TEST(OrderedMap, LookupsAndClear) {
  Kills kills;
  EXPECT_FALSE(kills.contains("a"));
  EXPECT_EQ(kills.find("a"), nullptr);
  EXPECT_EQ(kills["a"], 0);  // inserted with the default value
  EXPECT_TRUE(kills.contains("a"));
  ASSERT_NE(kills.find("a"), nullptr);
  *kills.find("a") = 4;
  EXPECT_EQ(kills["a"], 4);
  // Both the order and the lookup must be emptied: a leftover would show up in size(), contains()
  // or keys().
  kills.clear();
  EXPECT_EQ(kills.size(), 0u);
  EXPECT_FALSE(kills.contains("a"));
  kills["b"] = 1;
  EXPECT_EQ(keys(kills), (std::vector<std::string>{"b"}));
}

TEST(OrderedMap, ManyEntriesStayFindable) {
  Kills kills;
  for (int i = 0; i < 1000; ++i) kills["robot" + std::to_string(i)] = i;
  // Steps of 37 sample 28 entries, from the first to the last, since 27 * 37 = 999.
  for (int i = 0; i < 1000; i += 37) {
    ASSERT_NE(kills.find("robot" + std::to_string(i)), nullptr);
    EXPECT_EQ(*kills.find("robot" + std::to_string(i)), i);
    EXPECT_EQ(kills.at(i).first, "robot" + std::to_string(i));
  }
}

}  // namespace
