/*
 * Builds a template's prototype tree on first request and owns its entities, which have no world
 * and so are never registered with one.
 */
#include "engine/core/Entity.h"
#include "engine/core/Template.h"

#include "engine/util/Assert.h"

namespace engine {

Template::Template(std::string name, Builder builder) : name_(std::move(name)), builder_(std::move(builder)) {
  KESTRUNE_ASSERT(builder_, "a template needs a builder");
}

Template::~Template() {
  // Children before parents, so no entity outlives the parent pointer it holds.
  while (!prototypeEntities_.empty()) prototypeEntities_.pop_back();
}

Entity& Template::adopt(std::unique_ptr<Entity> entity) {
  prototypeEntities_.push_back(std::move(entity));
  return *prototypeEntities_.back();
}

const Entity& Template::prototype() const {
  if (prototypeEntities_.empty()) {
    auto* self = const_cast<Template*>(this);
    // The root is adopted before the builder runs, so it stays at front(); setting template_ first
    // lets createChild pass it on.
    Entity& root = self->adopt(std::make_unique<Entity>(*self, nullptr, name_));
    root.template_ = this;
    builder_(root);
  }
  return *prototypeEntities_.front();
}

}  // namespace engine
