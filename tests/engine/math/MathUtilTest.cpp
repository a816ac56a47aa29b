/*
 * Pins down the rotation, vector and scalar helpers of the engine's math code with fixed inputs
 * and expected numbers. The first tests settle the axis signs and the order of Euler turns, and
 * later ones build on them, using euler() to make inputs and angle() to measure results in
 * degrees. Near comparisons allow for float rounding, while exact ones mark the places where a
 * helper must return the target or a limit itself. The tests share no state, so they can run in
 * any order.
 */
#include "engine/math/MathUtil.h"

#include <cmath>

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

namespace {

using namespace engine::math;

// The tolerance bounds each axis by itself, not the distance between the two points.
void expectVec(const glm::vec3& actual, const glm::vec3& expected, float tolerance = 1e-5f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Same rotation: q and -q are one rotation.
void expectSameRotation(const glm::quat& a, const glm::quat& b, float degrees = 0.01f) {
  // Comparing components would tell q from -q, so the check measures the turn between them in
  // degrees.
  EXPECT_LT(angle(a, b), degrees) << "a=(" << a.w << "," << a.x << "," << a.y << "," << a.z << ") b=("
                                  << b.w << "," << b.x << "," << b.y << "," << b.z << ")";
}

TEST(MathUtil, AxesFollowTheGameConventions) {
  expectVec(euler(0, 90, 0) * glm::vec3(0, 0, 1), {1, 0, 0});   // positive yaw: +z toward +x
  expectVec(euler(90, 0, 0) * glm::vec3(0, 0, 1), {0, -1, 0});  // positive pitch: +z downward
  expectVec(euler(0, 0, 90) * glm::vec3(1, 0, 0), {0, 1, 0});   // roll about +z
  expectVec(forward(euler(0, 90, 0)), {1, 0, 0});
  expectVec(right(euler(0, 90, 0)), {0, 0, -1});
  expectVec(up(euler(90, 0, 0)), {0, 0, 1});
  // Yaw is read in the range from 0 up to 360, so -x gives 270 rather than -90.
  EXPECT_NEAR(yawDegrees({1, 0, 0}), 90.0f, 1e-4f);
  EXPECT_NEAR(yawDegrees({-1, 0, 0}), 270.0f, 1e-4f);
  EXPECT_NEAR(yawDegrees({0, 0, -1}), 180.0f, 1e-4f);
  EXPECT_EQ(yawDegrees({0, 0, 1}), 0.0f);
}

TEST(MathUtil, EulerAppliesZThenXThenY) {
  const glm::vec3 degrees(30, 45, 60);
  // In a quaternion product the rightmost factor acts first: 60 about z, then 30 about x, then 45
  // about y.
  const glm::quat composed = angleAxis(45, {0, 1, 0}) * angleAxis(30, {1, 0, 0}) * angleAxis(60, {0, 0, 1});
  expectSameRotation(euler(degrees), composed);
  // The same three turns reversed must land elsewhere, or the check above could not tell the
  // orders apart.
  const glm::quat wrongOrder = angleAxis(60, {0, 0, 1}) * angleAxis(30, {1, 0, 0}) * angleAxis(45, {0, 1, 0});
  EXPECT_GT(angle(euler(degrees), wrongOrder), 1.0f);
}

TEST(MathUtil, EulerAnglesRoundTrip) {
  // Angles in the canonical range come back as given; the rest come back as the same rotation.
  const glm::vec3 canonical[] = {{0, 0, 0},     {30, 45, 0},    {30, 45, 17},  {10, 350, 200},
                                 {89, 10, 20},  {270.5f, 5, 5}, {300, 180, 90}, {0, 359.5f, 0},
                                 {45, 0, 300},  {1, 2, 3}};
  // Canonical means pitch below 90 or above 270, with yaw and roll from 0 up to 360. Only there
  // can the numbers themselves be compared.
  for (const glm::vec3& a : canonical) {
    SCOPED_TRACE(testing::Message() << a.x << "," << a.y << "," << a.z);
    const glm::vec3 back = eulerAngles(euler(a));
    expectVec(back, a, 2e-3f);
  }
  // A pitch past 90 has a second spelling: (120, 30, 40) is the same rotation as (60, 210, 220).
  // At a pitch of exactly 90 or -90, yaw and roll turn about one axis, so only their combination
  // can be recovered.
  const glm::vec3 other[] = {{120, 30, 40}, {-30, -45, -60}, {180, 0, 0}, {90, 30, 0},
                             {90, 30, 25},  {-90, 10, 40},   {720, 400, -10}, {200, 200, 200}};
  for (const glm::vec3& a : other) {
    SCOPED_TRACE(testing::Message() << a.x << "," << a.y << "," << a.z);
    const glm::quat q = euler(a);
    const glm::vec3 back = eulerAngles(q);
    for (int i = 0; i < 3; ++i) {
      EXPECT_GE(back[i], 0.0f);
      EXPECT_LT(back[i], 360.0f);
    }
    expectSameRotation(euler(back), q, 0.05f);
  }
}

TEST(MathUtil, EulerAnglesNeverReadBack360) {
  // A hair below zero must wrap to 0, not to 360.
  const glm::vec3 back = eulerAngles(euler(-1e-6f, -1e-6f, -1e-6f));
  // Floats near 360 lie about 3e-5 apart, so adding 360 to -1e-6 rounds to exactly 360 and would
  // break the upper bound.
  for (int i = 0; i < 3; ++i) {
    EXPECT_GE(back[i], 0.0f);
    EXPECT_LT(back[i], 360.0f);
  }
}

TEST(MathUtil, LookRotationPointsForwardAndKeepsUp) {
  // Includes straight up and down, where forward is parallel to the up axis, and directions that
  // are not of unit length.
  const glm::vec3 directions[] = {{0, 0, 1}, {1, 0, 0}, {0, 0, -1}, {3, 1, -2}, {0, 1, 0}, {0, -5, 0}, {-1, 0.2f, 0.3f}};
  for (const glm::vec3& d : directions) {
    SCOPED_TRACE(testing::Message() << d.x << "," << d.y << "," << d.z);
    const glm::quat q = lookRotation(d);
    expectVec(forward(q), glm::normalize(d));
    EXPECT_NEAR(glm::length(q), 1.0f, 1e-5f);
    if (std::abs(glm::normalize(d).y) < 0.99f) {
      EXPECT_NEAR(right(q).y, 0.0f, 1e-5f);  // no roll
    }
  }
  expectSameRotation(lookRotation({1, 0, 0}), euler(0, 90, 0));
  // A zero vector has no direction, so the result is the identity; glm::quat takes w first.
  expectSameRotation(lookRotation({0, 0, 0}), glm::quat(1, 0, 0, 0));
}

TEST(MathUtil, RotateTowardsQuaternionStepsAndNeverOvershoots) {
  const glm::quat from = euler(0, 0, 0);
  const glm::quat to = euler(0, 90, 0);
  const glm::quat step = rotateTowards(from, to, 30);
  EXPECT_NEAR(angle(from, step), 30.0f, 1e-3f);
  EXPECT_NEAR(angle(step, to), 60.0f, 1e-3f);
  const glm::quat last = rotateTowards(from, to, 500);
  // A step larger than the remaining turn must return the target itself, hence the exact
  // comparison.
  EXPECT_EQ(last, to);
  glm::quat current = from;
  // Four steps of 25 cover the 90 degrees; the other six must stay put.
  for (int i = 0; i < 10; ++i) current = rotateTowards(current, to, 25);
  expectSameRotation(current, to, 1e-3f);
  // Short way round: 350 degrees of yaw is 10 degrees away.
  EXPECT_NEAR(angle(euler(0, 0, 0), euler(0, 350, 0)), 10.0f, 1e-3f);
}

TEST(MathUtil, AnglesBetweenVectors) {
  EXPECT_NEAR(angle(glm::vec3(1, 0, 0), glm::vec3(0, 0, 1)), 90.0f, 1e-4f);
  EXPECT_NEAR(angle(glm::vec3(1, 0, 0), glm::vec3(-2, 0, 0)), 180.0f, 1e-4f);
  // A zero vector has no angle to anything; the answer is 0, not NaN.
  EXPECT_EQ(angle(glm::vec3(0, 0, 0), glm::vec3(1, 0, 0)), 0.0f);
  EXPECT_NEAR(angle(glm::vec3(1, 0, 0), glm::vec3(1, 1e-3f, 0)), 0.0573f, 1e-3f);  // small stays precise
  EXPECT_NEAR(signedAngle({1, 0, 0}, {0, 1, 0}, {0, 0, 1}), 90.0f, 1e-4f);
  // Swapping the two vectors flips the sign, as seen about the same axis.
  EXPECT_NEAR(signedAngle({0, 1, 0}, {1, 0, 0}, {0, 0, 1}), -90.0f, 1e-4f);
}

TEST(MathUtil, MoveTowardsNeverPassesTarget) {
  expectVec(moveTowards(glm::vec3(0), glm::vec3(10, 0, 0), 3), {3, 0, 0});
  // The distance is 3, less than the step of 3.5, so the target comes back exactly.
  EXPECT_EQ(moveTowards(glm::vec3(0), glm::vec3(1, 2, 2), 3.5f), glm::vec3(1, 2, 2));
  // Distance and step are both zero here, where dividing by the distance would give NaN.
  EXPECT_EQ(moveTowards(glm::vec3(1, 1, 1), glm::vec3(1, 1, 1), 0), glm::vec3(1, 1, 1));
  EXPECT_EQ(moveTowards(0.0f, 10.0f, 4.0f), 4.0f);
  EXPECT_EQ(moveTowards(0.0f, -10.0f, 4.0f), -4.0f);
  EXPECT_EQ(moveTowards(9.0f, 10.0f, 4.0f), 10.0f);
}

TEST(MathUtil, RotateTowardsVectorStopsOnTargetDirection) {
  const glm::vec3 current(0, 0, 1);
  const glm::vec3 target(1, 0, 0);
  // This overload takes its limit in radians, the quaternion one in degrees.
  const glm::vec3 step = rotateTowards(current, target, 30 * kDegToRad, 0);
  EXPECT_NEAR(angle(step, current), 30.0f, 1e-3f);
  EXPECT_NEAR(glm::length(step), 1.0f, 1e-5f);
  EXPECT_GT(step.x, 0.0f);  // turned toward the target, not away
  glm::vec3 v = current;
  for (int i = 0; i < 5; ++i) v = rotateTowards(v, target, 25 * kDegToRad, 0);
  EXPECT_EQ(v, target);  // exactly, not just close
  // Length moves toward the target's length by at most the given delta.
  const glm::vec3 longer = rotateTowards(glm::vec3(0, 0, 1), glm::vec3(0, 0, 5), 1, 1.5f);
  expectVec(longer, {0, 0, 2.5f});
  // Opposite directions still turn by the limit.
  const glm::vec3 opposite = rotateTowards(glm::vec3(0, 0, 1), glm::vec3(0, 0, -1), 90 * kDegToRad, 0);
  // Opposite vectors have a zero cross product and so no given axis. Any perpendicular one will
  // do, which is why only the angle and length are checked.
  EXPECT_NEAR(angle(opposite, glm::vec3(0, 0, 1)), 90.0f, 1e-3f);
  EXPECT_NEAR(glm::length(opposite), 1.0f, 1e-5f);
}

TEST(MathUtil, SmoothDampApproachesWithoutOvershoot) {
  float velocity = 0;
  float value = 0;
  float previous = 0;
  // The velocity is carried from call to call by reference; 200 steps of 0.02 make 4 seconds.
  for (int i = 0; i < 200; ++i) {
    value = smoothDamp(value, 10, velocity, 0.3f, 0.02f);
    ASSERT_LE(value, 10.0f);
    ASSERT_GE(value, previous);
    previous = value;
  }
  EXPECT_NEAR(value, 10.0f, 1e-3f);
  // Speed limit: one second at 2 units per second covers at most 2 units.
  velocity = 0;
  value = 0;
  for (int i = 0; i < 50; ++i) value = smoothDamp(value, 100, velocity, 0.1f, 0.02f, 2.0f);
  EXPECT_LE(value, 2.0f + 1e-3f);
  EXPECT_GT(value, 1.5f);
  // No time passing changes nothing.
  velocity = 3;
  // The velocity is 3, yet with no time passed the value must stay put and nothing may divide by
  // the zero step.
  EXPECT_EQ(smoothDamp(5, 10, velocity, 0.3f, 0), 5.0f);
}

TEST(MathUtil, ScalarHelpers) {
  EXPECT_EQ(lerp(0, 10, 0.25f), 2.5f);
  EXPECT_EQ(lerp(0, 10, 2), 10.0f);
  EXPECT_EQ(lerp(0, 10, -1), 0.0f);
  EXPECT_EQ(inverseLerp(10, 20, 15), 0.5f);
  EXPECT_EQ(inverseLerp(10, 20, 30), 1.0f);
  // Equal ends leave no range to divide by, so the answer is 0.
  EXPECT_EQ(inverseLerp(5, 5, 5), 0.0f);
  EXPECT_EQ(repeat(370, 360), 10.0f);
  EXPECT_EQ(repeat(-10, 360), 350.0f);
  EXPECT_EQ(deltaAngle(350, 10), 20.0f);
  EXPECT_EQ(deltaAngle(10, 350), -20.0f);
  // Exactly half a turn could go either way; it is reported as positive.
  EXPECT_EQ(deltaAngle(0, 180), 180.0f);
}

TEST(MathUtil, ZeroVectorMeansNone) {
  EXPECT_TRUE(isZero(glm::vec3(0)));
  EXPECT_TRUE(isZero(glm::vec3(1e-6f, 0, 0)));
  EXPECT_FALSE(isZero(glm::vec3(1e-4f, 0, 0)));
  EXPECT_TRUE(approximately({1, 2, 3}, {1, 2, 3.000001f}));
  EXPECT_FALSE(approximately({1, 2, 3}, {1, 2, 3.01f}));
}

TEST(MathUtil, TrsAppliesScaleThenRotationThenTranslation) {
  const glm::mat4 m = trs({10, 0, 0}, euler(0, 90, 0), {2, 2, 2});
  // With w = 1 the translation counts: (0, 0, 1) scales to (0, 0, 2), turns to (2, 0, 0) and moves
  // to (12, 0, 0).
  const glm::vec4 p = m * glm::vec4(0, 0, 1, 1);
  expectVec(glm::vec3(p), {12, 0, 0});
}

}  // namespace
