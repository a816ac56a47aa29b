#pragma once
// The menu's difficulty button: each press moves to the next level (Easy, Normal, Hard) and keeps
// it in the preferences store, where the next battle reads it.
namespace engine {
class Entity;
class World;
}  // namespace engine

namespace kestrune::content {

void buildDifficultyButton(engine::World& world, engine::Entity& canvas);

}  // namespace kestrune::content
