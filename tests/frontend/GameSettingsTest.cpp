// The player's settings: kept in the preferences store across a restart, read back with their
// defaults where a stored value cannot be read, applied at once; key bindings refuse conflicts.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <unistd.h>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Entity.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"
#include "engine/platform/DesktopSticks.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/system/Application.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Text.h"
#include "engine/util/Log.h"
#include "frontend/DialogFixture.h"
#include "frontend/GameSettings.h"
#include "frontend/settingsScreen.h"

namespace kestrune {
namespace {

using engine::Key;

// Every setting away from its default.
GameSettings changed() {
  GameSettings s;
  s.masterVolume = 70;
  s.effectsVolume = 40;
  s.muted = true;
  s.fullscreen = true;
  s.windowWidth = 1600;
  s.windowHeight = 900;
  s.frameCap = 120;
  s.vsync = true;
  s.quality = Quality::low;
  s.uiScale = 110;
  s.showFps = true;
  s.keys.keys = {Key::i, Key::j, Key::k, Key::l, Key::o};
  s.stickSize = 125;
  s.stickOpacity = 80;
  s.swapSticks = true;
  s.deadZone = 25;
  s.colourBlind = true;
  s.textSize = 130;
  return s;
}

class Settings : public ::testing::Test {
 protected:
  Settings() : dir_(std::filesystem::temp_directory_path() / ("kestrune-settings-" + std::to_string(::getpid()))) {
    std::filesystem::remove_all(dir_);
  }
  ~Settings() override {
    // The process-wide parts back at their defaults for the tests that follow.
    engine::World world;
    applySettings(world, GameSettings{});
    std::filesystem::remove_all(dir_);
  }
  std::filesystem::path file() const { return dir_ / "prefs.sqlite"; }
  std::filesystem::path dir_;
};

TEST_F(Settings, AbsentKeysGiveTheDefaults) {
  auto prefs = engine::Prefs::inMemory();
  EXPECT_EQ(GameSettings::load(*prefs), GameSettings{});
  const GameSettings defaults;
  EXPECT_EQ(defaults.frameCap, 60);
  EXPECT_FALSE(defaults.showFps) << "the frame-rate counter is off by default";
  EXPECT_EQ(defaults.keys[BoundAction::pause], Key::p);
}

// The old colour-blind preference of its own is read once: its choice moves to the setting,
// unless the player has chosen there already, and the old key is gone.
TEST_F(Settings, TheOldColourBlindPreferenceIsAdoptedOnce) {
  struct Case {
    const char* what;
    int old;             // -1: no old key
    int setting;         // -1: the setting never chosen
    bool colourBlind;    // what the setting says afterwards
  };
  const Case cases[] = {
      {"old on, setting never chosen", 1, -1, true},
      {"old off, setting never chosen", 0, -1, false},
      {"old on, setting chosen off", 1, 0, false},
      {"no old key, setting on", -1, 1, true},
      {"nothing stored", -1, -1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto prefs = engine::Prefs::inMemory();
    if (c.old >= 0) prefs->setInt("colourBlind", c.old);
    if (c.setting >= 0) prefs->setInt("settings.colourBlind", c.setting);
    adoptOldSettings(*prefs);
    EXPECT_EQ(GameSettings::load(*prefs).colourBlind, c.colourBlind);
    EXPECT_FALSE(prefs->hasKey("colourBlind"));
    // Set again later (by an old build on the same store), it no longer counts.
    prefs->setInt("colourBlind", c.colourBlind ? 0 : 1);
    EXPECT_EQ(GameSettings::load(*prefs).colourBlind, c.colourBlind);
  }
  // The game's start adopts it before applying the settings.
  engine::World world;
  world.prefs().setInt("colourBlind", 1);
  EXPECT_TRUE(applyStoredSettings(world).colourBlind);
  EXPECT_FALSE(world.prefs().hasKey("colourBlind"));
}

TEST_F(Settings, EverySettingSurvivesARestart) {
  {
    auto prefs = engine::Prefs::open(file());
    ASSERT_TRUE(prefs) << prefs.error();
    changed().save(**prefs);
  }
  auto reopened = engine::Prefs::open(file());
  ASSERT_TRUE(reopened) << reopened.error();
  EXPECT_EQ(GameSettings::load(**reopened), changed());
}

TEST_F(Settings, AnUnreadableValueFallsBackToItsDefaultWithALogLine) {
  struct Case {
    const char* key;
    std::string text;  // stored as a string where a number belongs
    int number;        // else stored as this number
  };
  const Case cases[] = {
      {"settings.masterVolume", "loud", 0}, {"settings.masterVolume", "", 250}, {"settings.frameCap", "", 45},
      {"settings.quality", "", 7},          {"settings.muted", "", 2},          {"settings.uiScale", "", 300},
      {"settings.keyMoveUp", "Banana", 0},  {"settings.keyPause", "Escape", 0},
  };
  for (const Case& c : cases) {
    auto prefs = engine::Prefs::inMemory();
    if (!c.text.empty()) {
      prefs->setString(c.key, c.text);
    } else {
      prefs->setInt(c.key, c.number);
    }
    engine::log::Capture log;
    EXPECT_EQ(GameSettings::load(*prefs), GameSettings{}) << c.key;
    EXPECT_TRUE(log.contains(c.key)) << c.key << ": one line says which value was dropped";
  }
  // A stored key that takes another action's default key: the defaults hold.
  auto prefs = engine::Prefs::inMemory();
  prefs->setString("settings.keyPause", "W");
  engine::log::Capture log;
  EXPECT_EQ(GameSettings::load(*prefs).keys[BoundAction::moveUp], Key::w);
  EXPECT_EQ(GameSettings::load(*prefs).keys[BoundAction::pause], Key::p);
  EXPECT_TRUE(log.contains("share W"));
  // Swapped keys are two good bindings.
  prefs->setString("settings.keyMoveUp", "P");
  EXPECT_EQ(GameSettings::load(*prefs).keys[BoundAction::moveUp], Key::p);
  EXPECT_EQ(GameSettings::load(*prefs).keys[BoundAction::pause], Key::w);
}

TEST_F(Settings, RebindingRefusesConflictsAndReservedKeys) {
  struct Case {
    BoundAction action;
    Key key;
    const char* refusal;  // empty: taken
  };
  const Case cases[] = {
      {BoundAction::moveUp, Key::i, ""},
      {BoundAction::moveUp, Key::w, ""},  // its own key again
      {BoundAction::moveUp, Key::a, "A is already bound to Move left."},
      {BoundAction::pause, Key::s, "S is already bound to Move down."},
      {BoundAction::moveLeft, Key::escape, "Escape keeps its own meaning and cannot be bound."},
      {BoundAction::moveDown, Key::up, "Up keeps its own meaning"},
      {BoundAction::pause, Key::f11, "F11 keeps its own meaning"},
  };
  for (const Case& c : cases) {
    KeyBindings keys;
    const KeyBindings before = keys;
    const std::string refused = rebind(keys, c.action, c.key);
    if (*c.refusal == '\0') {
      EXPECT_EQ(refused, "") << engine::keyName(c.key);
      EXPECT_EQ(keys[c.action], c.key);
    } else {
      EXPECT_EQ(refused.rfind(c.refusal, 0), 0u) << refused;
      EXPECT_EQ(keys.keys, before.keys) << "a refused key changes nothing";
    }
  }
}

TEST_F(Settings, ApplyingReachesSoundEffectsScaleKeysAndTheWindow) {
  engine::World world;
  GameSettings s = changed();
  s.muted = false;
  applySettings(world, s);
  EXPECT_FLOAT_EQ(world.ensureSystem<engine::AudioSystem>().gain, 0.7f * 0.4f);
  EXPECT_FLOAT_EQ(engine::ParticleEmitter::density, particleDensity(Quality::low));
  EXPECT_LT(particleDensity(Quality::low), particleDensity(Quality::medium));
  EXPECT_FLOAT_EQ(engine::ui::Canvas::userScale, 1.1f);
  EXPECT_FLOAT_EQ(engine::ui::Text::sizeScale, 1.3f);
  EXPECT_EQ(engine::ui::EventSystem::of(world).moveKeys.up, Key::i);
  EXPECT_EQ(engine::ui::EventSystem::of(world).moveKeys.right, Key::l);
  EXPECT_EQ(engine::system::targetFrameRate(), 120);
  EXPECT_TRUE(engine::system::displaySettings().fullscreen);
  EXPECT_FLOAT_EQ(engine::system::displaySettings().stickDeadZone, 0.25f);
  s.muted = true;
  applySettings(world, s);
  EXPECT_EQ(world.ensureSystem<engine::AudioSystem>().gain, 0.0f);

  // Walking follows the new keys at once.
  engine::ui::EventSystem& events = engine::ui::EventSystem::of(world);
  world.input().keyDown(Key::i);
  world.step(0.02f);
  EXPECT_EQ(engine::desktopMoveStick(world.input(), events.moveKeys), glm::vec2(0.0f, 1.0f));
  world.input().keyUp(Key::i);
  world.input().keyDown(Key::w);
  world.step(0.02f);
  EXPECT_EQ(engine::desktopMoveStick(world.input(), events.moveKeys), glm::vec2(0.0f)) << "W walks no more";
}

TEST_F(Settings, TheScreenStoresEachStepAndTakesTheNextKey) {
  engine::World world;
  settingsScreen& screen = world.createEntity("settings").add<settingsScreen>();
  engine::Entity& root = world.createEntity("root");
  screen.root = &root;
  screen.message = &world.createEntity("message").add<engine::ui::Text>();
  world.step(0.02f);
  screen.open();
  // Sound page, master volume one step down.
  screen.step(0, 0, -1);
  EXPECT_EQ(GameSettings::load(world.prefs()).masterVolume, 90);
  EXPECT_FLOAT_EQ(world.ensureSystem<engine::AudioSystem>().gain, 0.9f);

  screen.beginRebind(BoundAction::pause);
  world.input().tapKey(Key::a);
  world.step(0.02f);
  EXPECT_EQ(screen.message->text, "A is already bound to Move left.");
  EXPECT_EQ(GameSettings::load(world.prefs()).keys[BoundAction::pause], Key::p);
  screen.beginRebind(BoundAction::pause);
  world.input().tapKey(Key::o);
  world.step(0.02f);
  EXPECT_EQ(GameSettings::load(world.prefs()).keys[BoundAction::pause], Key::o);
  EXPECT_TRUE(screen.isOpen()) << "the key went to the binding, not to closing the screen";
  world.input().pressBack();
  world.step(0.02f);
  EXPECT_FALSE(screen.isOpen());
}

}  // namespace
}  // namespace kestrune
