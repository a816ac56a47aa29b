/*
 * Turns the robot descriptions in JSON into engine templates and keeps two catalogues of them,
 * which differ only in how their robots are named. readRobots parses the data, makeRobotTemplates
 * moves each description into a template's build function, and buildRobot assembles the entity
 * tree from it when the template runs that function. Inside buildRobot the order counts: the
 * controller and health components come first, then the guns, the combat wiring and the body,
 * since later steps use what earlier ones put in place. The catalogues are built on first use and
 * share no templates.
 */
#include "content/RobotTemplates.h"

#include <nlohmann/json.hpp>

#include "ai/newaimovment.h"
#include "ai/playerMovment.h"
#include "battle/fakenames.h"
#include "battle/healthScript.h"
#include "battle/robotController.h"
#include "combat/weapon.h"
#include "content/AnimationClips.h"
#include "content/CombatContent.h"
#include "content/EmbeddedData.h"
#include "content/JsonRead.h"
#include "content/Looks.h"
#include "content/RobotBodies.h"
#include "engine/anim/AnimationController.h"
#include "engine/audio/AudioSource.h"
#include "content/SupplyContent.h"
#include "engine/core/Entity.h"
#include "engine/core/Template.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/util/Log.h"
#include "presentation/groupcolor.h"

namespace kestrune::content {

namespace {

// One robot as the JSON gives it. The template's build function owns a copy and only reads it, so
// building a robot leaves the description unchanged.
struct RobotDescription {
  std::string name;
  robotType robottype = robotType::common;
  MoveType movetype = MoveType::robot;
  float health = 0;
  float shild = 0;
  float moveSpeed = 0;
  float moveTrunSpeed = 0;
  float turretTurnSpeed = 0;
  std::vector<Weapons> weapons;       // the main guns
  std::vector<Weapons> extraWeapons;  // guns that join with level-ups; their records follow the main ones
  std::vector<std::string> upgradeParts;
  // Robots read from the same JSON point to one shared table; null when the data has no
  // fireIntervals key.
  std::shared_ptr<const FireIntervals> fireIntervals;  // the catalogue's, when its data has them
};

// Every key is required: a missing one throws, which makeRobotTemplates turns into a failure of
// the whole catalogue.
Weapons readWeapon(const nlohmann::json& j) {
  Weapons record{};
  record.bulletDamage = j.at("bulletDamage").get<float>();
  record.shootspeed = j.at("shootspeed").get<float>();
  record.bulletcount = j.at("bulletcount").get<float>();
  record.reloadTime = j.at("reloadTime").get<float>();
  record.bulletSpeed = j.at("bulletSpeed").get<float>();
  record.wprange = weaponRange(j.at("wprange").get<int32_t>());
  record.fixWPrange = j.at("fixWPrange").get<float>();
  return record;
}

// Throws the JSON library's exceptions on a missing key or a wrong type; fails on what the
// library cannot see.
engine::Result<std::vector<RobotDescription>> readRobots(const nlohmann::json& root) {
  // The default list for robots that bring no upgradeParts of their own. It must be present even
  // if each robot has one, because at() throws on a missing key.
  const auto parts = root.at("upgradeParts").get<std::vector<std::string>>();
  std::shared_ptr<const FireIntervals> intervals;
  if (root.contains("fireIntervals")) {
    const nlohmann::json& table = root.at("fireIntervals");
    auto read = std::make_shared<FireIntervals>();
    for (const nlohmann::json& row : table.at("byLevel")) read->byLevel.push_back({row.at(0).get<float>(), row.at(1).get<float>()});
    // A row's position is its level, so the table needs kTopLevel + 1 rows. A shorter or longer
    // one fails the whole read, not just the intervals.
    if (read->byLevel.size() != size_t(robotController::kTopLevel + 1)) {
      return engine::fail("fireIntervals.byLevel needs one row per level, 0 to 6");
    }
    read->playerFirst = table.at("playerFirst").get<float>();
    intervals = std::move(read);
  }
  std::vector<RobotDescription> robots;
  for (const nlohmann::json& j : root.at("robots")) {
    RobotDescription robot;
    robot.name = j.at("name").get<std::string>();
    robot.fireIntervals = intervals;
    robot.robottype = robotType(j.at("robottype").get<int32_t>());
    robot.movetype = MoveType(j.at("movetype").get<int32_t>());
    robot.health = j.at("health").get<float>();
    // The one number of a robot that may be missing; it then counts as 0.
    robot.shild = j.value("shild", 0.0f);
    robot.moveSpeed = j.at("moveSpeed").get<float>();
    robot.moveTrunSpeed = j.at("moveTrunSpeed").get<float>();
    robot.turretTurnSpeed = j.at("turretTurnSpeed").get<float>();
    for (const nlohmann::json& w : j.at("weapons")) robot.weapons.push_back(readWeapon(w));
    for (const nlohmann::json& w : j.at("extraWeapons")) robot.extraWeapons.push_back(readWeapon(w));
    // A robot's own list replaces the default and is not merged with it, so an empty list means no
    // upgrade parts.
    robot.upgradeParts = j.contains("upgradeParts") ? j.at("upgradeParts").get<std::vector<std::string>>() : parts;
    robots.push_back(std::move(robot));
  }
  return robots;
}

// wpNumber is the gun's index into the owner's weapons, so it must follow the order in which
// buildRobot fills that list. The muzzle sits one unit ahead of the gun on its local z axis. The
// component is returned so that the caller can switch an extra gun off.
weapon& addGun(engine::Entity& turret, const std::string& name, robotController& owner, int wpNumber) {
  engine::Entity& gun = turret.createChild(name);
  weapon& gunComponent = gun.add<weapon>();
  gunComponent.robotRC = owner;
  gunComponent.wpNumber = wpNumber;
  engine::Entity& muzzle = gun.createChild("muzzle");
  muzzle.transform().setLocalPosition({0.0f, 0.0f, 1.0f});
  gunComponent.spawnPoint = muzzle;
  return gunComponent;
}

void buildRobot(engine::Entity& root, const RobotDescription& robot, RobotNaming naming) {
  root.setTag("robot");
  robotController& rc = root.add<robotController>();
  rc.botstate = robotState::non;  // idle until the drop-in or a capture gives it a driver
  rc.robotName = robot.name;
  rc.robottype = robot.robottype;
  rc.movetype = robot.movetype;
  rc.health = robot.health;
  rc.moveSpeed = robot.moveSpeed;
  rc.moveTrunSpeed = robot.moveTrunSpeed;
  rc.turretTurnSpeed = robot.turretTurnSpeed;
  rc.weapons = robot.weapons;
  rc.fireIntervals = robot.fireIntervals;
  // The extra records go behind the main ones; the gun numbers given out further down rely on this
  // order.
  rc.weapons.insert(rc.weapons.end(), robot.extraWeapons.begin(), robot.extraWeapons.end());

  healthScript& hs = root.add<healthScript>();
  hs.shild = robot.shild;
  root.add<playerMovment>();
  root.add<newaimovment>();
  root.add<groupcolor>();
  root.add<engine::AudioSource>();  // the robot's own sound source: its guns' shots play on it
  // The walk clips of the robot's move type; their root motion moves the robot.
  // Without its clips a robot still fights where it stands; broken data is a failed test, not a
  // game that will not start.
  if (engine::Result<void> clips = fillAnimationController(root.add<engine::AnimationController>(), robot.movetype);
      !clips) {
    engine::log::error("robot animations: " + clips.error());
  }
  // Null under RobotNaming::templateName; the tag then keeps the template's name set below, with
  // no component linked to its text.
  fakenames* names = naming == RobotNaming::fakenames ? &root.add<fakenames>() : nullptr;
  addCollectionVolume(root);

  // Name tag, health bar and level display float over the robot on a world-space canvas.
  engine::Entity& tag = root.createChild("tag");
  tag.transform().setLocalPosition({0.0f, 3.0f, 0.0f});
  engine::ui::Canvas& canvas = tag.add<engine::ui::Canvas>();
  canvas.worldSpace = true;
  engine::ui::Text& nameText = tag.createChild("name").add<engine::ui::Text>();
  nameText.text = robot.name;
  if (names) names->playername = nameText;
  engine::ui::Image& healthBar = tag.createChild("healthbar").add<engine::ui::Image>();
  healthBar.fillMethod = engine::ui::FillMethod::horizontal;
  hs.healtbar = healthBar;
  engine::ui::Image& levelBar = tag.createChild("levelbar").add<engine::ui::Image>();
  levelBar.fillMethod = engine::ui::FillMethod::horizontal;
  levelBar.fillAmount = 0;
  rc.levelimg = levelBar;
  engine::ui::Text& levelText = tag.createChild("level").add<engine::ui::Text>();
  levelText.text = "1";
  rc.uilevel = levelText;

  engine::Entity& turret = root.createChild("turret");
  turret.transform().setLocalPosition({0.0f, 1.5f, 0.0f});
  for (size_t i = 0; i < robot.weapons.size(); ++i) addGun(turret, "gun" + std::to_string(i), rc, int(i));
  for (size_t i = 0; i < robot.extraWeapons.size(); ++i) {
    // The number continues after the main guns: with two main guns and one extra, extragun0 gets
    // 2, the index of its record in rc.weapons.
    weapon& extra = addGun(turret, "extragun" + std::to_string(i), rc, int(robot.weapons.size() + i));
    extra.setEnabled(false);  // switched on by a level-up
    // Kept in the order of extraWeapons, so entry i of wpups uses the record at weapons.size() + i
    // of the description's main list.
    rc.wpups.emplace_back(extra);
  }
  // Comes after both gun loops, so that the main and the extra guns exist when they are wired, and
  // before addRobotBody, which expects the turret's volume to be in place.
  addRobotCombat(root, rc);  // turret sphere and aiming, guns wired to their bullets

  for (const std::string& part : robot.upgradeParts) {
    engine::Entity& shown = root.createChild(part);
    shown.setActive(false);  // shown by a level-up
    rc.robotups.emplace_back(shown);
  }
  // Reads the move type from the controller and fills in the health component, so both have to be
  // set up by now; otherwise it returns without adding a body.
  addRobotBody(root);
  addRobotLooks(root, robot.movetype, robot.robottype);
}

// view holds plain pointers to the templates in owned, in the same order. They stay valid only as
// long as owned keeps its elements.
struct Catalogue {
  std::vector<std::unique_ptr<engine::Template>> owned;
  std::vector<const engine::Template*> view;
};

// The caller takes over the raw pointer; both callers hold it in a static for the life of the
// process.
Catalogue* makeCatalogue(RobotNaming naming) {
  auto* made = new Catalogue;
  made->owned = valueOrReport(makeRobotTemplates(embeddedFile("robots.json"), naming), "robots.json");
  for (const auto& tmpl : made->owned) made->view.push_back(tmpl.get());
  return made;
}

// Never destroyed: the prototypes' objects would otherwise be torn down after the engine's
// object slot table at exit (static destruction order), and the templates must outlive every
// world of the process anyway.
const Catalogue& catalogue() {
  static const Catalogue* const instance = makeCatalogue(RobotNaming::fakenames);
  return *instance;
}

// Parses the same JSON a second time, because the naming is fixed inside each template's build
// function and cannot be switched on a finished template.
const Catalogue& supplyCatalogue() {
  static const Catalogue* const instance = makeCatalogue(RobotNaming::templateName);
  return *instance;
}

}  // namespace

engine::Result<std::vector<std::unique_ptr<engine::Template>>> makeRobotTemplates(std::string_view jsonText,
                                                                                   RobotNaming naming) {
  // Failures arrive in two ways, as a failed result from readRobots and as an exception from the
  // JSON library, and both leave as a failed result. No template is made unless the whole text was
  // read.
  std::vector<RobotDescription> robots;
  try {
    engine::Result<std::vector<RobotDescription>> read = readRobots(nlohmann::json::parse(jsonText));
    if (!read) return engine::fail(read.error());
    robots = std::move(read).value();
  } catch (const nlohmann::json::exception& e) {
    return engine::fail(e.what());
  }
  std::vector<std::unique_ptr<engine::Template>> templates;
  for (RobotDescription& robot : robots) {
    // Copied before the description is moved into the build function; passing robot.name directly
    // could hand over a string that the move has already emptied.
    const std::string name = robot.name;
    // The build function owns its description, so the template does not depend on the local robots
    // vector, which is gone after the return.
    templates.push_back(std::make_unique<engine::Template>(
        name, [robot = std::move(robot), naming](engine::Entity& root) { buildRobot(root, robot, naming); }));
  }
  return templates;
}

const std::vector<const engine::Template*>& robotTemplates() { return catalogue().view; }

const std::vector<const engine::Template*>& supplyRobotTemplates() { return supplyCatalogue().view; }

// Searches the fighters' catalogue only, building it if this is the first use. The comparison is
// exact, and the first of two equal names wins.
const engine::Template* robotTemplate(std::string_view name) {
  for (const engine::Template* tmpl : robotTemplates()) {
    if (tmpl->name() == name) return tmpl;
  }
  return nullptr;
}

}  // namespace kestrune::content
