#pragma once
// A named builder of an entity tree: what a scene editor would have saved as a prefab.
//
// World::spawn runs the builder on a fresh root. prototype() builds one inactive copy outside
// any world, once, on first use: its components are constructed and filled in but never receive
// a callback, so screens and pickers can read a template's stats without spawning it.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/EntityOwner.h"
#include "engine/core/fwd.h"

namespace engine {

class Template final : public EntityOwner {
 public:
  using Builder = std::function<void(Entity& root)>;

  Template(std::string name, Builder builder);
  ~Template() override;
  Template(const Template&) = delete;
  Template& operator=(const Template&) = delete;

  const std::string& name() const { return name_; }
  void build(Entity& root) const { builder_(root); }

  // The inactive prototype, built on first use.
  const Entity& prototype() const;
  // Dependent on E so that only the files that ask for stats need Entity.h.
  template <class T, class E = Entity>
  const T* stats() const {
    return static_cast<const E&>(prototype()).template get<T>();
  }

 private:
  Entity& adopt(std::unique_ptr<Entity> entity) override;

  std::string name_;
  Builder builder_;
  mutable std::vector<std::unique_ptr<Entity>> prototypeEntities_;  // creation order, root first
};

}  // namespace engine
