#pragma once
// The physical side of a robot template, from content/data/bodies.json: the solid body on the
// robot's root (layer of robots, tag "robot"), the body parts thrown off at destruction, the
// landing effect and the destruction's effects and drop. The turret's detection volume belongs
// to the combat content (addTurretSphere), which the robot templates call first.
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "battle/robotEnums.h"
#include "engine/core/fwd.h"
#include "engine/util/Result.h"

namespace kestrune::content {

struct BodyDescription {
  MoveType movetype = MoveType::robot;
  glm::vec3 size{1.0f};      // full size of the solid box, world units
  float mass = 0;            // kilograms
  int parts = 0;             // body parts thrown off at destruction (at most 26 fly)
  glm::vec3 partSize{1.0f};  // local scale of one part
};

struct BodyData {
  std::vector<BodyDescription> bodies;
};

engine::Result<BodyData> readBodyData(std::string_view jsonText);  // fails on malformed data
const BodyData& bodyData();  // the embedded bodies.json

// Adds the body, parts and effects to a robot root whose robotController and healthScript are
// in place.
void addRobotBody(engine::Entity& root);

}  // namespace kestrune::content
