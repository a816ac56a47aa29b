#pragma once
// Opens each screen of the front end in a world, as a player reaches it: the loader while it
// loads, the menu with its robot browser, a message box over the menu, the rules panel, and the
// match result dialog of a battle (a win or a placement), and the replay list over the menu. Used by the headless layout walk and by
// the screenshots under Xvfb. Process-wide dialog flags are reset around each use.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

#include "battle/gameConfigs.h"
#include "battle/healthScript.h"
#include "battle/jumpingScript.h"
#include "battle/robotController.h"
#include "content/BattleScene.h"
#include "content/LoaderScene.h"
#include "content/MenuScene.h"
#include "content/Replay.h"
#include "content/ReplayList.h"
#include "content/Scenes.h"
#include "engine/core/Entity.h"
#include "engine/core/World.h"
#include "engine/prefs/Prefs.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "frontend/DialogFixture.h"
#include "frontend/UIDialogBattleResult.h"
#include "frontend/UIDialogMessage.h"
#include "frontend/levelLoader.h"
#include "frontend/pauseMenu.h"
#include "frontend/settingsScreen.h"
#include "frontend/tutBattleScript.h"
#include "content/ReplayWindow.h"
#include "online/checkversion.h"
#include "online/reglogScript.h"
#include "online/setnameScript.h"

namespace kestrune::content::screens {

inline constexpr float kFrame = 1.0f / 60.0f;

enum class Screen {
  loader, menu, messageBox, rules, resultWin, resultPlaced, replays, tutorial, battleHud, battleCountdown, battleMatch,
  // The panels a player opens from the menu or a battle.
  settingsSound, settingsDisplay, settingsControls, settingsAccessibility, emailDialog, usernameDialog, updatePrompt,
  pause, leaveQuestion, replayControls
};

inline const char* nameOf(Screen s) {
  switch (s) {
    case Screen::loader: return "loader";
    case Screen::menu: return "menu";
    case Screen::messageBox: return "messageBox";
    case Screen::rules: return "rules";
    case Screen::resultWin: return "resultWin";
    case Screen::resultPlaced: return "resultPlaced";
    case Screen::replays: return "replays";
    case Screen::tutorial: return "tutorial";
    case Screen::battleHud: return "battleHud";
    case Screen::battleCountdown: return "battleCountdown";
    case Screen::battleMatch: return "battleMatch";
    case Screen::settingsSound: return "settingsSound";
    case Screen::settingsDisplay: return "settingsDisplay";
    case Screen::settingsControls: return "settingsControls";
    case Screen::settingsAccessibility: return "settingsAccessibility";
    case Screen::emailDialog: return "emailDialog";
    case Screen::usernameDialog: return "usernameDialog";
    case Screen::updatePrompt: return "updatePrompt";
    case Screen::pause: return "pause";
    case Screen::leaveQuestion: return "leaveQuestion";
    case Screen::replayControls: return "replayControls";
  }
  return "?";
}

// A test case's name for a screen in a window size, e.g. "menu_1280x720".
inline std::string caseName(Screen s, int width, int height) {
  return std::string(nameOf(s)) + "_" + std::to_string(width) + "x" + std::to_string(height);
}

inline const std::vector<Screen>& allScreens() {
  static const std::vector<Screen> all{Screen::loader,    Screen::menu,         Screen::messageBox, Screen::rules,
                                       Screen::resultWin, Screen::resultPlaced, Screen::replays};
  return all;
}

// The replays of eight matches an hour apart (placed #2 to #9) and a damaged file, which is the
// newest: two pages of the replay list.
inline constexpr int kSampleReplays = 8;
// False when one could not be written.
inline bool writeSampleReplays(const std::filesystem::path& dir) {
  std::filesystem::create_directories(dir);
  for (int i = 0; i < kSampleReplays; ++i) {
    Replay r;
    r.build = buildId();
    r.robots = 30;
    r.createdUnix = 1798200000 + 3600 * i;
    r.ended = true;
    r.placement = 2 + i;
    r.kills = i % 3;
    r.frames.assign(3, PlayerInput{0.02f});
    if (!writeReplayFile(dir / ("match-" + std::to_string(i) + std::string(kReplayExtension)), r)) return false;
  }
  const std::filesystem::path damaged = dir / ("damaged" + std::string(kReplayExtension));
  std::ofstream(damaged) << "not a replay at all";
  // Dated by when it was written: an hour after the last match.
  const auto at = std::chrono::system_clock::time_point(std::chrono::seconds(1798200000 + 3600 * kSampleReplays));
  std::filesystem::last_write_time(damaged, std::chrono::file_clock::from_sys(at));
  return true;
}

// What the first page of the list shows of the samples, from the top.
inline std::vector<std::string> sampleReplayRows() {
  std::vector<std::string> rows;
  ReplayEntry damaged;
  damaged.replay.createdUnix = 1798200000 + 3600 * kSampleReplays;
  damaged.error = "not a replay file";
  rows.push_back(replayRowText(damaged));
  for (int i = kSampleReplays - 1; int(rows.size()) < kReplayRowsPerPage; --i) {
    ReplayEntry e;
    e.replay.robots = 30;
    e.replay.createdUnix = 1798200000 + 3600 * i;
    e.replay.ended = true;
    e.replay.placement = 2 + i;
    e.replay.kills = i % 3;
    rows.push_back(replayRowText(e));
  }
  return rows;
}

inline std::filesystem::path sampleReplayDir() {
  return std::filesystem::temp_directory_path() / ("kestrune-screen-replays-" + std::to_string(::getpid()));
}

// The panels opened over the menu or a battle.
inline const std::vector<Screen>& panelScreens() {
  static const std::vector<Screen> all{Screen::settingsSound,   Screen::settingsDisplay, Screen::settingsControls,
                                       Screen::settingsAccessibility, Screen::emailDialog, Screen::usernameDialog,
                                       Screen::updatePrompt,    Screen::pause,           Screen::leaveQuestion,
                                       Screen::replayControls};
  return all;
}

// The tutorial's first step, on a first start (its layout belongs to the battle's overlay).
inline constexpr Screen kTutorialScreen = Screen::tutorial;

// Steps `step` (one frame of kFrame game seconds) until the world shows the screen. `step` lets a
// windowed run pump its events and draw. Returns false when the screen never came.
inline bool openScreen(engine::World& world, Screen screen, const std::function<void()>& step) {
  auto seconds = [&](float s) {
    for (int i = 0; i < int(s / kFrame + 0.5f); ++i) step();
  };
  auto untilScene = [&](int index) {
    for (int i = 0; i < 600 && world.activeSceneIndex() != index; ++i) step();
    return world.activeSceneIndex() == index;
  };
  // A returning player: tutorial done, an id, rules seen; the first-run prompts are tested elsewhere.
  world.prefs().setInt("tut", screen == Screen::tutorial ? 0 : 1);
  world.prefs().setInt("myid", 4711);
  if (screen != Screen::rules) world.prefs().setInt("rulesAccepted", 1);
  switch (screen) {
    case Screen::tutorial: {
      // A first start's battle (the game's own scene set has the tutorial): its first step.
      registerScenes(world);
      world.loadSceneNow(kBattleSceneIndex);
      tutBattleScript* tutorial = nullptr;
      for (int i = 0; i < 300 && !(tutorial && tutorial->step() == 1); ++i) {
        step();
        tutorial = world.findObjectOfType<tutBattleScript>();
      }
      seconds(0.5f);
      return tutorial && tutorial->step() == 1;
    }
    case Screen::battleHud:
      // The battle's HUD during the drop-in: joysticks, start button, countdown and hint.
      registerScenes(world);
      world.loadSceneNow(kBattleSceneIndex);
      seconds(0.5f);
      return world.findByName("start") != nullptr;
    case Screen::battleCountdown:
    case Screen::battleMatch:
    case Screen::pause:
    case Screen::leaveQuestion:
    case Screen::replayControls: {
      // The battle's HUD once the start button is pressed: in its countdown, then in the match
      // (the countdown cut short, the board, counters and bars shown).
      registerScenes(world);
      world.loadSceneNow(kBattleSceneIndex);
      step();
      auto* drop = world.findObjectOfType<jumpingScript>();
      if (!drop || !gameConfigs::ins) return false;
      if (screen != Screen::battleCountdown) drop->timeToStart = 0.3f;
      drop->setGameStarted(true);
      seconds(0.6f);
      if (screen == Screen::battleCountdown) return !drop->countdownDone();
      if (!drop->countdownDone()) return false;
      if (screen == Screen::replayControls) {
        buildReplayControls(world);
        seconds(0.5f);
        return true;
      }
      if (screen == Screen::pause || screen == Screen::leaveQuestion) {
        auto* menu = world.findObjectOfType<pauseMenu>();
        if (!menu) return false;
        menu->pause();
        if (screen == Screen::leaveQuestion) menu->askLeave();
        seconds(0.5f);
        return world.paused();
      }
      return true;
    }
    case Screen::loader:
      registerScenes(world);
      world.loadSceneNow(kLoaderSceneIndex);
      // Half a second in the menu loads in the background: stop while the bar is on its way.
      for (int i = 0; i < 120 && world.activeSceneIndex() == kLoaderSceneIndex; ++i) {
        step();
        const levelLoader* loader = levelLoader::ins.get();
        if (loader && loader->progressbar->fillAmount > 0.0f && loader->progressbar->fillAmount < 1.0f) return true;
      }
      return false;
    case Screen::menu:
    case Screen::messageBox:
    case Screen::rules:
    case Screen::settingsSound:
    case Screen::settingsDisplay:
    case Screen::settingsControls:
    case Screen::settingsAccessibility:
    case Screen::emailDialog:
    case Screen::usernameDialog:
    case Screen::updatePrompt: {
      registerScenes(world);
      world.loadSceneNow(kLoaderSceneIndex);
      if (!untilScene(kMenuSceneIndex)) return false;
      seconds(1.0f);  // the loader's fade and the menu's first frames
      if (screen == Screen::messageBox) {
        UIDialogMessage::Show("Do you want to exit the game?", "Yes,No,Later", std::string("Exit"));
        seconds(0.5f);
        return UIDialogMessage::InShowing;
      }
      const std::vector<Screen> pages{Screen::settingsSound, Screen::settingsDisplay, Screen::settingsControls,
                                      Screen::settingsAccessibility};
      if (auto page = std::find(pages.begin(), pages.end(), screen); page != pages.end()) {
        auto* settings = world.findObjectOfType<settingsScreen>();
        if (!settings) return false;
        settings->open();
        settings->showPage(size_t(page - pages.begin()));
      } else if (screen == Screen::emailDialog) {
        auto* dialog = world.findObjectOfType<reglogScript>(true);
        if (!dialog) return false;
        dialog->show();
      } else if (screen == Screen::usernameDialog) {
        auto* dialog = world.findObjectOfType<setnameScript>(true);
        if (!dialog) return false;
        dialog->Show();
      } else if (screen == Screen::updatePrompt) {
        auto* check = world.findObjectOfType<checkversion>();
        if (!check || !check->activeupdate) return false;
        check->activeupdate->setActive(true);
      }
      seconds(0.5f);
      return true;
    }
    case Screen::replays: {
      // The menu's "Replays" button, pressed: the list reads the directory as it opens.
      const std::filesystem::path dir = sampleReplayDir();
      if (!writeSampleReplays(dir)) return false;
      SceneSettings settings;
      settings.replayDir = dir;
      registerScenes(world, settings);
      world.loadSceneNow(kLoaderSceneIndex);
      const bool inMenu = untilScene(kMenuSceneIndex);
      if (inMenu) seconds(1.0f);
      engine::Entity* button = world.findByName("replaysButton");
      if (button && button->get<engine::ui::Button>()) button->get<engine::ui::Button>()->click();
      seconds(0.5f);
      std::error_code ec;
      std::filesystem::remove_all(dir, ec);
      return inMenu && world.findObjectOfType<ReplayListPanel>() != nullptr;
    }
    case Screen::resultWin:
    case Screen::resultPlaced: {
      registerScenes(world);  // the game's own scene set: OK leaves through the loader
      world.loadSceneNow(kBattleSceneIndex);
      step();
      auto* dialog = world.findObjectOfType<UIDialogBattleResult>(true);
      if (!dialog || !gameConfigs::ins) return false;
      // A match to its end: started, and once the player's robot is down (a placement) or every
      // other robot is (a win), the dialog's own end check fills and shows it.
      gameConfigs::ins->isStartingGame = true;
      auto driven = [&](bool player) {
        std::vector<healthScript*> found;
        for (engine::Entity* robot : world.findAllWithTag("robot")) {
          const auto* rc = robot->get<robotController>();
          auto* health = robot->get<healthScript>();
          if (rc && health && (rc->botstate == robotState::player) == player) found.push_back(health);
        }
        return found;
      };
      for (int i = 0; i < 600 && driven(true).empty(); ++i) step();
      if (driven(true).empty()) return false;
      // The end check (a repeating call, first 5 s in) is run at once: it sees the player's robot
      // in the match, then, after the losers are gone, the match's end.
      dialog->checkendgame();
      const bool win = screen == Screen::resultWin;
      for (int i = 0; i < 120 && !(dialog->uibutton && dialog->uibutton->activeSelf()); ++i) {
        // A shield takes a hit whole, so the losers are hit until they go down.
        for (healthScript* health : driven(!win)) health->takeBulletDamage(1e6f);
        step();
        dialog->checkendgame();
      }
      // The battle stands still (which also keeps these runs short) while the dialog's elements
      // pop in on real time.
      world.time().setTimeScale(0.0f);
      seconds(2.5f);
      return dialog->uibutton && dialog->uibutton->activeInHierarchy();
    }
  }
  return false;
}

}  // namespace kestrune::content::screens
