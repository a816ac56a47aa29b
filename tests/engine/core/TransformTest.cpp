// World values and versions of transforms in a tree, through every kind of change, against a
// plain recomputation from the local values.
#include "engine/core/Transform.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Entity.h"
#include "engine/core/World.h"
#include "engine/math/MathUtil.h"

namespace engine {
namespace {

// The world matrix computed from scratch, root first, the way the cache composes it.
glm::mat4 recomputed(const Entity& e) {
  const Transform& t = e.transform();
  const glm::mat4 local = math::trs(t.localPosition(), t.localRotation(), t.localScale());
  return e.parent() ? recomputed(*e.parent()) * local : local;
}

void expectWorldMatches(const Entity& e) {
  const glm::mat4 expected = recomputed(e);
  const glm::mat4& actual = e.transform().worldMatrix();
  for (int c = 0; c < 4; ++c) {
    for (int r = 0; r < 4; ++r) EXPECT_NEAR(actual[c][r], expected[c][r], 1e-4f) << e.name() << " [" << c << "][" << r << "]";
  }
}

// A chain root > a > b > c with a side branch root > d: every setter on every level, each done
// twice in a row, with reads of a lower level in between or not. Whatever was read must show the
// change: the version read before moved, and the world value is the new one.
struct Change {
  const char* what;
  std::function<void(Transform&, float)> apply;
};

class TransformTree : public ::testing::Test {
 protected:
  TransformTree()
      : root(world.createEntity("root")), a(root.createChild("a")), b(a.createChild("b")), c(b.createChild("c")),
        d(root.createChild("d")) {
    root.transform().setLocal({1, 2, 3}, math::euler({0, 30, 0}), {2, 2, 2});
    a.transform().setLocal({0, 1, 4}, math::euler({10, 0, 0}), {1, 1, 1});
    b.transform().setLocal({2, 0, 0}, math::euler({0, 0, 20}), {0.5f, 0.5f, 0.5f});
    c.transform().setLocal({0, 0, 1}, math::euler({0, 45, 0}), {1, 1, 1});
    d.transform().setLocal({-3, 0, 0}, glm::quat(1, 0, 0, 0), {1, 1, 1});
  }

  std::array<Entity*, 5> all() { return {&root, &a, &b, &c, &d}; }

  World world;
  Entity& root;
  Entity& a;
  Entity& b;
  Entity& c;
  Entity& d;
};

const std::vector<Change>& changes() {
  static const std::vector<Change> list = {
      {"setLocalPosition", [](Transform& t, float k) { t.setLocalPosition({k, 0.5f * k, -k}); }},
      {"setLocalRotation", [](Transform& t, float k) { t.setLocalRotation(math::euler({0, 40 * k, 0})); }},
      {"setLocalScale", [](Transform& t, float k) { t.setLocalScale(glm::vec3(1.0f + 0.1f * k)); }},
      {"setPosition", [](Transform& t, float k) { t.setPosition({3 * k, 1, 2}); }},
      {"setRotation", [](Transform& t, float k) { t.setRotation(math::euler({5 * k, 70 * k, 0})); }},
      {"setPositionAndRotation",
       [](Transform& t, float k) { t.setPositionAndRotation({-k, 2 * k, 1}, math::euler({0, 0, 15 * k})); }},
      {"rotate in its own frame", [](Transform& t, float k) { t.rotate({0, 1, 0}, 25 * k); }},
      {"rotate in the world", [](Transform& t, float k) { t.rotate({1, 0, 0}, 25 * k, true); }},
  };
  return list;
}

TEST_F(TransformTree, EveryChangeShowsBelowWhateverWasReadBetween) {
  // What is looked at between the two changes: nothing, the world value of a lower level, or
  // its version (as the physics system does).
  enum class Read { nothing, lowerPosition, lowerVersion, changedPosition };
  for (const Change& change : changes()) {
    for (Entity* target : {&root, &a, &b}) {
      for (Read read : {Read::nothing, Read::lowerPosition, Read::lowerVersion, Read::changedPosition}) {
        SCOPED_TRACE(std::string(change.what) + " on " + target->name() + ", read " + std::to_string(int(read)));
        std::array<uint64_t, 5> before{};
        for (size_t i = 0; i < all().size(); ++i) before[i] = all()[i]->transform().version();
        change.apply(target->transform(), 1.0f);
        switch (read) {
          case Read::nothing: break;
          case Read::lowerPosition: (void)c.transform().position(); break;
          case Read::lowerVersion: before[3] = c.transform().version(); break;
          case Read::changedPosition: (void)target->transform().position(); break;
        }
        change.apply(target->transform(), 2.0f);
        for (size_t i = 0; i < all().size(); ++i) {
          Entity& e = *all()[i];
          const bool below = &e == target || e.isDescendantOf(*target);
          if (below) EXPECT_NE(e.transform().version(), before[i]) << e.name() << " must show it moved";
          else EXPECT_EQ(e.transform().version(), before[i]) << e.name() << " is not below the change";
          expectWorldMatches(e);
        }
      }
    }
  }
}

TEST_F(TransformTree, AFixedRunOfChangesReadsAndReparentingsMatchesARecomputation) {
  uint64_t state = 12345;  // a fixed generator: the same run every time
  auto next = [&](uint64_t n) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return (state >> 33) % n;
  };
  std::array<uint64_t, 5> lastRead{};
  for (size_t i = 0; i < all().size(); ++i) lastRead[i] = all()[i]->transform().version();
  // Moved since each was last read: set by a change to it or above it, or by a reparenting.
  std::array<bool, 5> moved{};
  auto markMoved = [&](Entity& from) {
    for (size_t i = 0; i < all().size(); ++i) {
      if (all()[i] == &from || all()[i]->isDescendantOf(from)) moved[i] = true;
    }
  };
  for (int step = 0; step < 400; ++step) {
    SCOPED_TRACE("step " + std::to_string(step));
    const size_t pick = next(all().size());
    Entity& e = *all()[pick];
    switch (next(4)) {
      case 0:
      case 1: {
        const Change& change = changes()[next(changes().size())];
        change.apply(e.transform(), 0.5f + float(next(7)));
        markMoved(e);
        break;
      }
      case 2: {  // a new parent anywhere that makes no cycle (none, or any other not below it)
        Entity* parent = pick == 0 ? nullptr : all()[next(all().size())];
        if (parent == &e || (parent != nullptr && parent->isDescendantOf(e))) parent = nullptr;
        if (parent != e.parent()) {
          e.setParent(parent, next(2) == 0);
          markMoved(e);
        }
        break;
      }
      default: {  // look: a version or a world value
        if (next(2) == 0) {
          const uint64_t version = e.transform().version();
          if (moved[pick]) EXPECT_NE(version, lastRead[pick]) << e.name();
          else EXPECT_EQ(version, lastRead[pick]) << e.name();
          EXPECT_GE(version, lastRead[pick]) << e.name() << ": versions only grow";
          lastRead[pick] = version;
          moved[pick] = false;
        } else {
          expectWorldMatches(e);
        }
        break;
      }
    }
  }
  for (Entity* e : all()) expectWorldMatches(*e);
}

}  // namespace
}  // namespace engine
