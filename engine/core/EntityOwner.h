#pragma once
// Owns entities: the World for scene entities, a Template for its prototype tree. Apart from
// Entity.h so that the owners' headers need no entity's full definition.
#include <memory>

namespace engine {

class Entity;

class EntityOwner {
 public:
  virtual ~EntityOwner() = default;
  virtual Entity& adopt(std::unique_ptr<Entity> entity) = 0;
};

}  // namespace engine
