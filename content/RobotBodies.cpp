/*
 * Turns the JSON table of body measurements into the physics of a robot. readBodyData parses the
 * table, bodyData keeps the embedded copy, and addRobotBody picks the row by the robot's move type
 * to size the collider, the mass and the parts. The controller must already hold its move type
 * when addRobotBody runs, because the row is chosen from it.
 */
#include "content/RobotBodies.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "battle/BattleLayers.h"
#include "battle/healthScript.h"
#include "battle/landingScript.h"
#include "battle/massScript.h"
#include "battle/robotController.h"
#include "content/ArenaContent.h"
#include "content/EmbeddedData.h"
#include "content/JsonRead.h"
#include "engine/core/Entity.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/RigidBody.h"
#include "engine/util/Log.h"

namespace kestrune::content {

namespace {

// The first row wins when a move type appears twice. The pointer leads into the static table of
// bodyData, so it stays valid after the call.
const BodyDescription* bodyFor(MoveType movetype) {
  for (const BodyDescription& body : bodyData().bodies) {
    if (body.movetype == movetype) return &body;
  }
  return nullptr;
}

}  // namespace

engine::Result<BodyData> readBodyData(std::string_view jsonText) {
  try {
    const nlohmann::json root = nlohmann::json::parse(jsonText);
    BodyData data;
    for (const nlohmann::json& j : root.at("movetypes")) {
      BodyDescription body;
      body.movetype = MoveType(j.at("movetype").get<int32_t>());
      body.size = readVec3(j.at("size"));
      body.mass = j.at("mass").get<float>();
      body.parts = j.at("parts").get<int>();
      body.partSize = readVec3(j.at("partSize"));
      data.bodies.push_back(body);
    }
    return data;
  } catch (const nlohmann::json::exception& e) {
    return engine::fail(e.what());
  }
}

const BodyData& bodyData() {
  static const BodyData data = valueOrReport(readBodyData(embeddedFile("bodies.json")), "bodies.json");
  return data;
}

void addRobotBody(engine::Entity& root) {
  robotController* rc = root.get<robotController>();
  healthScript* hs = root.get<healthScript>();
  const BodyDescription* body = rc ? bodyFor(rc->movetype) : nullptr;
  // Without both components and a matching row the root is left untouched: no body, parts, effects
  // or landing script.
  if (!rc || !hs || !body) return;

  root.setLayer(layers::robot);
  engine::RigidBody& rigid = root.add<engine::RigidBody>();
  rigid.setMass(body->mass);
  // Robots walk on the flat ground once they have dropped in: the physics wrapper moves them and
  // keeps them out of walls, props and each other, the solver only sees them while they fall.
  rigid.setGroundMover(true);
  engine::BoxCollider& solid = root.add<engine::BoxCollider>();
  solid.setSize(body->size);
  // Lifts the box by half its height so that it stands on the root's origin: a height of 2 gives a
  // centre at 1 and a span from 0 to 2.
  solid.setCenter({0.0f, body->size.y * 0.5f, 0.0f});

  // Parts sit around the hull in a ring; they fly off when the robot is destroyed.
  for (int i = 0; i < body->parts; ++i) {
    engine::Entity& part = root.createChild("part " + std::to_string(i));
    // With four parts, part 1 gets a quarter turn: sine 1 and cosine 0 put it at 0.4 of the width
    // along x and 0 along z. With zero parts the loop never divides.
    const float angle = 6.2831853f * float(i) / float(body->parts);
    part.transform().setLocalPosition(
        {std::sin(angle) * body->size.x * 0.4f, body->size.y * 0.6f, std::cos(angle) * body->size.z * 0.4f});
    part.transform().setLocalScale(body->partSize);
    part.add<massScript>();
    hs->botparts.emplace_back(part);
  }

  const ArenaTemplates& effects = arenaTemplates();
  hs->explosionEffects = effects.explosions;
  hs->burnEffect = effects.burn;
  hs->item = effects.drop;
  root.add<landingScript>().effect = effects.landing;
}

}  // namespace kestrune::content
