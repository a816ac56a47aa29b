#pragma once
// What a contact callback hears about the other side of a touch between two solid shapes.
#include <glm/glm.hpp>

namespace engine {

class Collider;
class Entity;

struct Contact {
  Collider* collider = nullptr;  // this side's shape
  Collider* other = nullptr;     // the shape it touches
  Entity* otherBody = nullptr;   // the entity carrying the other shape's body; the shape's own entity when static
  glm::vec3 point{0.0f};         // world position of the touch; for an end, where they last touched
  glm::vec3 normal{0.0f};        // unit, pointing from the other shape toward this one
};

}  // namespace engine
