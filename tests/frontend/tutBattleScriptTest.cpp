/*
 * Plays the battle tutorial from the welcome to the way back to the menu and checks each step's
 * texts, objects and arrows. A stored "tut" value decides on creation whether it runs at all.
 * After that a tap, the player's robot changing its tag, the enemy's disappearance and a last tap
 * lead from step 1 to step 5. The script looks at the world once per frame, so the tests change
 * something, step a frame and then check. The fixture creates the objects, create() wires them up,
 * and reachStep() performs the player's part.
 */
#include "DialogFixture.h"

#include <string>
#include <vector>

#include "engine/core/Entity.h"
#include "engine/core/Template.h"
#include "engine/prefs/Prefs.h"
#include "engine/ui/Joystick.h"
#include "frontend/levelLoader.h"
#include "frontend/tutBattleScript.h"

namespace kestrune::testing {
namespace {

using engine::Ref;

// The texts are compared exactly, so any change of wording in the script has to be repeated here.
const std::string kWelcome = "Welcome to Kestrune, this is a battle royale game, so you have to be the last robot alive";
const std::string kTakeOver =
    "You can change your robot with other robots so move to this position to get this robot, to move your robot "
    "drag the left control";
const std::string kDestroy = "destroy the enemy robot, drag the right control to aim and shoot";
const std::string kFarewell = "ok, i think you are ready to be the last robot alive";

// A battle reduced to what the tutorial touches: plain objects for the battle parts, two
// joysticks, a text, and the scene loader of the loader scene.
class Tutorial : public DialogFixture {
 protected:
  Template loaderDialog{"LoaderDialog", [](Entity& root) {
                          auto& loader = addDialogParts<levelLoader>(root);
                          loader.dontdisable = true;
                          Entity& bar = root.createChild("Bar");
                          bar.add<ui::RectLayout>();
                          loader.progressbar = &bar.add<ui::Image>();
                          Entity& text = root.createChild("Percent");
                          text.add<ui::RectLayout>();
                          loader.loadtext = &text.add<ui::Text>();
                        }};

  Tutorial() {
    loader = world.spawn(loaderDialog).get<levelLoader>();
    // Differs from the menu's index 1, so a later 1 proves that the tutorial asked for the menu,
    // and an unchanged 2 that it did not.
    loader->gotoscene = 2;  // the menu sent the player into the battle
    leftjoy = world.createEntity("joystickMove").add<ui::Joystick>();
    rightjoy = world.createEntity("joystickWeapon").add<ui::Joystick>();
    hud = world.createEntity("hud").add<ui::CanvasGroup>();
    for (const char* name : {"start", "drop-in", "supplies"}) disables.emplace_back(world.createEntity(name));
    zone = world.createEntity("zone");
    overlay = world.createEntity("overlay");
    overlay->setActive(false);
    text = overlay->createChild("tuttext").add<ui::Text>();
    // Shows the moment the script first writes its text: on creation this is still in place, after
    // the first frame it is not.
    text->text = "placeholder";
    arrowleft = overlay->createChild("arrowleft");
    arrowright = overlay->createChild("arrowright");
    playerbot = world.createEntity("playerbot");
    playerbot->setTag("robot");
    // The order matters: entry 1 is the robot the player takes over, the only one that stays
    // active when step 2 ends.
    for (const char* name : {"marker", "offered robot", "capture point", "ring"}) step2.push_back(hidden(name));
    enemybot = hidden("enemy");
    enemybot->setTag("robot");
    // The enemy is also the first entry of step3, so destroying it empties both references.
    step3 = {enemybot, hidden("enemy marker"), hidden("enemy arrow")};
  }
  // levelLoader::ins is static; clearing it keeps the next test from meeting this test's loader.
  ~Tutorial() override { levelLoader::ins.reset(); }

  Ref<Entity> hidden(const char* name) {
    Entity& e = world.createEntity(name);
    e.setActive(false);
    return e;
  }

  // The tutorial object as the scene builds it: every reference set before it wakes.
  tutBattleScript& create() {
    Entity& root = world.createEntity("tutorial");
    // Adding the component to an active object would wake it before its references are set.
    // Activating the root at the end runs the creation part with everything in place.
    root.setActive(false);
    tutBattleScript& tut = root.add<tutBattleScript>();
    tut.ongameTut = overlay;
    tut.tuttext = text;
    tut.disables = disables;
    tut.disablezone = zone;
    tut.otherui = hud;
    tut.step2 = step2;
    tut.step3 = step3;
    tut.playerbot = playerbot;
    tut.enemybot = enemybot;
    tut.arrowleft = arrowleft;
    tut.arrowright = arrowright;
    tut.leftjoy = leftjoy;
    tut.rightjoy = rightjoy;
    root.setActive(true);
    // Kept as a Ref, which turns empty when the tutorial removes itself.
    script = tut;
    return tut;
  }

  void frame() { world.step(kFrame); }
  void tapFrame() {
    // Entered before the step, so the script sees the tap in the very frame that follows.
    world.input().tap({640.0f, 360.0f});
    frame();
  }
  std::string shown() const { return text->text; }
  static std::vector<bool> activity(const std::vector<Ref<Entity>>& objects) {
    std::vector<bool> result;
    // An object that is gone counts as false, just like an inactive one; tests that need the
    // difference check the reference itself.
    for (const Ref<Entity>& e : objects) result.push_back(e && e->activeSelf());
    return result;
  }

  // From creation to the first frame of step `step` (2, 3 or 4), with the player doing what each
  // step asks.
  void reachStep(int step) {
    // The conditions build on each other: asking for step 4 also performs the tap and the takeover
    // of the steps before it.
    create();
    frame();
    if (step >= 2) tapFrame();
    if (step >= 3) {
      // The tag is how the script recognizes the takeover: the body the player left becomes an
      // "itembot".
      playerbot->setTag("itembot");
      frame();
    }
    if (step >= 4) {
      world.destroy(*enemybot);
      // In this frame the script still finds the enemy; it notices the loss in the next one, hence
      // two frames.
      frame();  // the destroy takes effect at the end of this frame
      frame();
    }
    ASSERT_EQ(script->step(), step);
  }

  levelLoader* loader = nullptr;
  Ref<ui::Joystick> leftjoy, rightjoy;
  Ref<ui::CanvasGroup> hud;
  std::vector<Ref<Entity>> disables, step2, step3;
  Ref<Entity> zone, overlay, arrowleft, arrowright, playerbot, enemybot;
  Ref<ui::Text> text;
  Ref<tutBattleScript> script;
};

TEST_F(Tutorial, AFinishedTutorialRemovesItselfAndItsOverlayBeforeTheFirstFrame) {
  // Values other than 1 count as finished too, even a negative one. Each pass removes the overlay,
  // so a new one is made at the end of the loop for the next.
  for (int tut : {1, 2, -1}) {
    SCOPED_TRACE(tut);
    world.prefs().setInt("tut", tut);
    Ref<Entity> root = &create().entity();
    frame();
    EXPECT_FALSE(root);
    EXPECT_FALSE(overlay);
    EXPECT_EQ(activity(disables), std::vector<bool>(3, true)) << "the regular battle is untouched";
    EXPECT_FLOAT_EQ(hud->alpha, 1.0f);
    // Longer than the half second after which a running tutorial removes the zone, so a timer left
    // behind would show.
    seconds(1.0f);
    EXPECT_TRUE(zone->activeSelf());
    EXPECT_TRUE(playerbot->activeSelf());
    EXPECT_EQ(activity(step2), std::vector<bool>(4, false));
    EXPECT_EQ(world.prefs().getInt("tut"), tut);
    EXPECT_EQ(loader->gotoscene, 2) << "no scene change";
    // The next battle builds its overlay anew.
    overlay = world.createEntity("overlay");
    overlay->setActive(false);
  }
}

TEST_F(Tutorial, AFirstBattleHidesTheRegularBattleAndShowsTheWelcome) {
  create();
  // On creation, before any frame.
  EXPECT_EQ(activity(disables), std::vector<bool>(3, false));
  EXPECT_TRUE(overlay->activeSelf());
  // Hiding happens on creation, so the regular battle is not seen even for one frame; only the
  // text waits for the first frame.
  EXPECT_FLOAT_EQ(hud->alpha, 0.0f);
  EXPECT_EQ(shown(), "placeholder");
  frame();
  EXPECT_EQ(shown(), kWelcome);
  EXPECT_EQ(script->step(), 1);
  // The zone goes half a second of game time later.
  world.steps(int(0.45f / kFrame), kFrame);
  // Checked shortly before and shortly after the half second, so the delay is pinned down without
  // relying on an exact frame.
  EXPECT_TRUE(zone->activeSelf());
  seconds(0.1f);
  EXPECT_FALSE(zone->activeSelf());
  EXPECT_FLOAT_EQ(hud->alpha, 0.0f) << "for the whole tutorial";
  // Nothing is stored yet, so a tutorial left early starts again in the next battle.
  EXPECT_FALSE(world.prefs().hasKey("tut"));
}

// A single tap must not skip a step whose text has not been on screen yet. The welcome and the
// farewell, the two steps that wait for a tap, are both tried.
TEST_F(Tutorial, ATapInTheFrameThatShowsAStepDoesNotAdvanceItTheNextOneDoes) {
  create();
  tapFrame();  // the welcome is set up in this very frame
  EXPECT_EQ(shown(), kWelcome);
  EXPECT_EQ(activity(step2), std::vector<bool>(4, false));
  seconds(0.5f);
  EXPECT_EQ(shown(), kWelcome) << "only a tap advances the welcome";
  tapFrame();
  EXPECT_EQ(shown(), kTakeOver);
  EXPECT_EQ(activity(step2), std::vector<bool>(4, true));
  EXPECT_TRUE(arrowleft->activeSelf());
  tapFrame();
  EXPECT_EQ(script->step(), 2) << "taps do nothing in step 2";

  // The farewell: the frame in which the enemy is gone sets it up, and a tap in it is too early.
  playerbot->setTag("itembot");
  frame();
  // The enemy is still there for the script in the next frame, so step 3 holds; the frame after
  // that sets up the farewell together with a tap that must be ignored.
  world.destroy(*enemybot);
  frame();
  ASSERT_EQ(script->step(), 3);
  tapFrame();
  EXPECT_EQ(shown(), kFarewell);
  EXPECT_EQ(script->step(), 4);
  EXPECT_FALSE(world.prefs().hasKey("tut"));
  tapFrame();
  EXPECT_EQ(script->step(), 5);
}

TEST_F(Tutorial, TheArrowsFollowTheirJoysticksInTheirOwnStepOnly) {
  reachStep(2);
  // Hidden by hand, because the script would show this arrow if it handled the right joystick
  // already in step 2.
  arrowright->setActive(false);
  leftjoy->press({0.5f, 0.0f});
  rightjoy->press({0.5f, 0.0f});
  frame();
  EXPECT_FALSE(arrowleft->activeSelf()) << "held: hidden";
  EXPECT_FALSE(arrowright->activeSelf()) << "the aim arrow is not touched in step 2";
  // Releasing is what would bring the arrow back, so this is the moment that shows whether step 2
  // touches it.
  rightjoy->release();
  frame();
  EXPECT_FALSE(arrowright->activeSelf());
  leftjoy->release();
  frame();
  EXPECT_TRUE(arrowleft->activeSelf()) << "released: shown again";

  playerbot->setTag("itembot");
  frame();
  ASSERT_EQ(script->step(), 3);
  EXPECT_TRUE(arrowright->activeSelf());
  rightjoy->press({0.0f, 0.5f});
  leftjoy->press({0.0f, 0.5f});
  frame();
  EXPECT_FALSE(arrowright->activeSelf());
  // The left joystick is held, which hid this arrow in step 2; in step 3 it has no effect.
  EXPECT_TRUE(arrowleft->activeSelf()) << "the move arrow is left as it was";
  leftjoy->release();
  // The opposite case: a released left joystick would have shown the arrow in step 2, so it is
  // hidden first to see that it stays so.
  arrowleft->setActive(false);
  frame();
  EXPECT_FALSE(arrowleft->activeSelf());
  rightjoy->release();
  frame();
  EXPECT_TRUE(arrowright->activeSelf());
}

TEST_F(Tutorial, TakingOverARobotLeadsToTheEnemyAndHidesTheOldBodyInTheSameFrame) {
  reachStep(2);
  // Waiting alone must not advance the step; only the changed tag does.
  seconds(1.0f);
  EXPECT_EQ(script->step(), 2) << "still driving the first robot";
  playerbot->setTag("itembot");
  frame();
  EXPECT_EQ(shown(), kDestroy);
  EXPECT_FALSE(playerbot->activeSelf());
  // The marker, the capture point and the ring go, but the robot now driven by the player has to
  // stay, in this frame and later.
  EXPECT_EQ(activity(step2), (std::vector<bool>{false, true, false, false})) << "entry 1 is the robot taken over";
  EXPECT_EQ(activity(step3), std::vector<bool>(3, true));
  seconds(1.0f);
  EXPECT_TRUE(step2[1]->activeSelf());
  EXPECT_EQ(script->step(), 3) << "only the enemy's end advances step 3";
}

TEST_F(Tutorial, TheEnemysEndLeadsToTheFarewellWhichHidesWhatIsLeftOfStepThree) {
  reachStep(3);
  world.destroy(*enemybot);
  frame();
  EXPECT_EQ(script->step(), 3) << "a destroy takes effect at the end of the frame";
  frame();
  EXPECT_EQ(shown(), kFarewell);
  EXPECT_FALSE(enemybot);
  // Entry 0 was the enemy and is already gone, so hiding the rest has to cope with an empty
  // reference.
  EXPECT_FALSE(step3[1]->activeSelf());
  EXPECT_FALSE(step3[2]->activeSelf());
}

TEST_F(Tutorial, TheLastTapStoresTheTutorialAndStartsTheWayToTheMenuInTheSameFrame) {
  reachStep(4);
  EXPECT_FALSE(world.prefs().hasKey("tut"));
  // Read just before the tap, so the flag found afterwards was raised by the loader in that same
  // frame.
  EXPECT_FALSE(UIDialogMessage::isModalShow);
  tapFrame();
  EXPECT_EQ(world.prefs().getInt("tut"), 1);
  EXPECT_EQ(loader->gotoscene, 1);
  EXPECT_TRUE(UIDialogMessage::isModalShow) << "the loader pops in";
  EXPECT_EQ(shown(), kFarewell) << "the text stays";
  // A further tap must not start anything again, since the way to the menu is already under way.
  tapFrame();
  EXPECT_EQ(script->step(), 5) << "step 5 is final";
}

}  // namespace
}  // namespace kestrune::testing

namespace kestrune::testing {
namespace {

// Partners that go away during the tutorial: nothing is dereferenced once gone.
TEST_F(Tutorial, ALostFirstRobotDoesNotCountAsATakeOverAndAMissingLoaderStillStoresTheEnd) {
  // A missing robot no longer has its first tag either. The step must depend on an existing body
  // that carries "itembot", or losing the robot would count as a takeover.
  reachStep(2);
  world.destroy(*playerbot);
  frame();
  frame();
  EXPECT_EQ(script->step(), 2) << "a destroyed body has not taken over anything";

  world.destroy(*loader);
  // After this frame the loader pointer of the fixture must not be used, so the check goes through
  // levelLoader::ins.
  frame();
  ASSERT_FALSE(levelLoader::ins);
  // On to the farewell by hand: a later body of the player and the enemy's end.
  Entity& other = world.createEntity("other");
  other.setTag("itembot");
  tutBattleScript& tut = *script;
  // The script reads its reference again each frame, so replacing it is enough for the next frame
  // to see a takeover.
  tut.playerbot = other;
  frame();
  ASSERT_EQ(script->step(), 3);
  world.destroy(*enemybot);
  frame();
  frame();
  ASSERT_EQ(script->step(), 4);
  tapFrame();
  // Storing the end does not depend on a loader: without one the scene change is left out, but the
  // tutorial still counts as finished.
  EXPECT_EQ(world.prefs().getInt("tut"), 1);
  EXPECT_EQ(script->step(), 5);
}

}  // namespace
}  // namespace kestrune::testing
