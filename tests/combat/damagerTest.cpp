/*
 * Steps a small world to check how a damage number appears and fades. The set-up links a text to
 * the number and runs one frame; ShowDamage then sets position, text and colour, and each later
 * frame lowers the alpha until it is used up.
 */
#include <gtest/gtest.h>

#include "combat/damager.h"
#include "engine/core/Entity.h"
#include "engine/core/World.h"
#include "engine/ui/Text.h"

namespace kestrune {
namespace {

constexpr float kFrame = 0.0625f;  // seconds; exact in binary

class DamagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Entity& e = world.createEntity("damage number");
    text = &e.add<engine::ui::Text>();
    // Filler that the first frame has to clear; an empty text here would make the first test prove
    // nothing.
    text->text = "from the content";
    number = &e.add<damager>();
    number->dmtext = text;
    number->hidespeed = 2;
    world.step(kFrame);
  }
  engine::World world;
  engine::ui::Text* text = nullptr;
  damager* number = nullptr;
};

TEST_F(DamagerTest, StartsEmptyAndIsTheSingleton) {
  EXPECT_EQ(text->text, "");
  EXPECT_EQ(damager::ins.get(), number);
}

TEST_F(DamagerTest, FadesAtHidespeedThenStops) {
  number->ShowDamage({1, 2, 3}, "25", {1, 1, 0, 1});
  EXPECT_EQ(text->text, "25");
  EXPECT_EQ(number->transform().position(), glm::vec3(1, 2, 3));
  // A frame takes 2 * 0.0625 = 0.125 off the alpha, so four frames bring 1 down to 0.5 and eight
  // bring it to 0.
  world.steps(4, kFrame);
  EXPECT_FLOAT_EQ(text->color.a, 0.5f);
  world.steps(4, kFrame);
  EXPECT_LE(text->color.a, 0.0f) << "transparent after 0.5 s";
  const float stopped = text->color.a;
  world.steps(4, kFrame);
  EXPECT_EQ(text->color.a, stopped);
  EXPECT_EQ(text->color.r, 1.0f);
  EXPECT_EQ(text->color.g, 1.0f);
}

TEST_F(DamagerTest, ZeroAlphaNeverFadesAndASecondCallReplacesTheFirst) {
  number->ShowDamage({0, 0, 0}, "5", {0, 0, 1, 0});
  world.steps(3, kFrame);
  EXPECT_EQ(text->color.a, 0.0f);
  number->ShowDamage({1, 0, 0}, "7", {1, 0, 0, 1});
  world.steps(2, kFrame);
  number->ShowDamage({2, 0, 0}, "9", {0, 1, 0, 0.5f});
  EXPECT_EQ(text->text, "9");
  EXPECT_EQ(text->color.a, 0.5f) << "the fade restarts from the new alpha";
  EXPECT_EQ(number->transform().position(), glm::vec3(2, 0, 0));
}

}  // namespace
}  // namespace kestrune
