#include "frontend/UIDialogBattleResult.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "battle/eliminationLog.h"
#include "battle/gameConfigs.h"
#include "battle/playerName.h"
#include "battle/robotController.h"
#include "engine/core/Entity.h"
#include "engine/core/World.h"
#include "engine/prefs/Prefs.h"
#include "engine/system/Advertising.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/util/Format.h"
#include "presentation/Tweens.h"
#include "frontend/UIDialogMessage.h"
#include "frontend/levelLoader.h"
#include "presentation/uihelperScript.h"

namespace kestrune {
namespace {

constexpr double kFirstCheck = 5.0;     // game seconds after the first frame
constexpr double kCheckInterval = 1.0;  // game seconds
constexpr float kElementSeconds = 0.3f;
constexpr float kFirstElementDelay = 0.5f;  // seconds
constexpr float kElementDelayStep = 0.4f;   // seconds between two elements
constexpr float kElementStartScale = 1.4f;
constexpr int kWinXp = 10;
constexpr int kDamagePerXp = 10;  // whole hit points of damage per experience point
constexpr int kLoaderScene = 0;
constexpr int kMenuScene = 1;
constexpr const char* kAdPlacement = "video";

}  // namespace

UIDialogBattleResult::UIDialogBattleResult() { SetModal = true; }

void UIDialogBattleResult::onFirstFrame() {
  bindCall("checkendgame", [this] { checkendgame(); });
  repeat("checkendgame", kFirstCheck, kCheckInterval);
}

void UIDialogBattleResult::update() { UIDialogBase::update(); }

void UIDialogBattleResult::checkendgame() {
  if (isEnded) return;
  // Idle robots on capture points are tagged "itembot" and do not count.
  world().findAllWithTag("robot", robots_);
  const int n = static_cast<int>(robots_.size());
  bool playerAlive = false;
  for (const engine::Entity* robot : robots_) {
    const robotController* rc = robot->get<robotController>();
    if (rc && rc->botstate == robotState::player) playerAlive = true;
  }
  if (playerAlive) gameStarted = true;
  if (!gameStarted) return;  // the player's robot has not appeared yet
  placed = n + 1;
  // Robots eliminated between the player's fall and this check were placed above the player;
  // idle robots shot meanwhile were never in the race. A player's robot removed without being
  // destroyed (no count was taken) is placed by the robots standing now.
  if (!playerAlive && gameConfigs::ins && gameConfigs::ins->standingAtPlayerFall >= 0) {
    placed = gameConfigs::ins->standingAtPlayerFall + 1;
  }
  // The player's robot went down when no other was left standing (the last one fell earlier in
  // that step, or since the last check): nobody outlasted the player, who wins.
  const bool outlastedAll = !playerAlive && n == 0 && gameConfigs::ins && gameConfigs::ins->standingAtPlayerFall == 0;
  if (playerAlive || outlastedAll) {
    if (playerAlive && n != 1) return;
    if (playerAlive && gameConfigs::ins) {
      gameConfigs::ins->KilledBot(world().prefs().getString("playerName", "Player"));
    }
    isEnded = true;
    GameWin = true;
  } else {
    // The survivors complete the elimination table in list order, after the player.
    for (const engine::Entity* robot : robots_) {
      const robotController* rc = robot->get<robotController>();
      if (rc && gameConfigs::ins) gameConfigs::ins->KilledBot(rc->robotName);
    }
    isEnded = true;
    GameWin = false;
  }
  Reset();
  ShowProcess();
  if (sendMatchReport) sendMatchReport(result_);
}

void UIDialogBattleResult::fillFigures() {
  if (textTitle) {
    if (GameWin) {
      textTitle->text = "Victory";
      textTitle->color = victoryColour;
    } else {
      textTitle->text = "You are placed #" + std::to_string(placed);
      textTitle->color = placedColour;
    }
  }
  // The HUD's kill text is the only store of the player's kill count.
  int killCount = 0;
  float damageTotal = 0;
  if (uiHS) {
    if (uiHS->kills) {
      if (kills) kills->text = uiHS->kills->text;
      killCount = engine::parseInt(uiHS->kills->text).valueOr(0);
    }
    damageTotal = uiHS->damage;
    if (damage) damage->text = engine::formatNumber(damageTotal);
  }
  const int wholeDamage = static_cast<int>(std::floor(std::max(0.0f, damageTotal)));
  const int xp = (GameWin ? kWinXp : 0) + killCount + wholeDamage / kDamagePerXp;
  if (userxp) userxp->text = std::to_string(xp);
  result_ = {GameWin, GameWin ? 1 : placed, killCount, damageTotal, xp};
}

void UIDialogBattleResult::Reset() {
  fillFigures();

  Tweens& tweens = Tweens::of(world());
  for (size_t k = 0; k < uis.size(); ++k) {
    engine::Entity* element = uis[k].get();
    if (!element) continue;
    if (auto* group = element->get<engine::ui::CanvasGroup>()) group->alpha = 0.0f;
    const float delay = kFirstElementDelay + kElementDelayStep * static_cast<float>(k);
    tweens.scale(*element, kElementSeconds, glm::vec3(kElementStartScale), glm::vec3(1.0f))
        .setEasing(TweenEasing::easeOutBack)
        .setDelay(delay);
    tweens.alpha(*element, kElementSeconds, 0.0f, 1.0f).setEasing(TweenEasing::easeOutBack).setDelay(delay);
  }
  if (uibutton) uibutton->setActive(true);
  if (watchButton) watchButton->setActive(!GameWin && startWatching != nullptr);
  if (replayButton) replayButton->setActive(startReplay != nullptr);
  if (killcamButton) killcamButton->setActive(!GameWin && startKillcam != nullptr && fellToRobot());
  showEndTable();

  engine::system::Advertising& ads = engine::system::Advertising::of(world());
  if (ads.isReady(kAdPlacement)) ads.show(kAdPlacement);
}

void UIDialogBattleResult::showEndTable() {
  if (!gameConfigs::ins) return;
  const engine::OrderedMap<std::string, int>& table = gameConfigs::ins->endTable;
  const int c = static_cast<int>(table.size());
  if (c == 0) return;  // nothing eliminated yet: the rows keep what they show
  for (size_t i = 0; i < UIendtable.size(); ++i) {
    if (!UIendtable[i]) continue;
    const int position = std::clamp(c - 1 - static_cast<int>(i), 0, c - 1);
    const auto& [name, value] = table.at(static_cast<size_t>(position));
    gameConfigs::writeBoardRow(UIendtable[i]->text, i + 1, name, value);
  }
}

void UIDialogBattleResult::_Show(bool won) {
  isEnded = true;
  GameWin = won;
  Reset();
  ShowProcess();
}

void UIDialogBattleResult::OnButtonWatch() {
  if (!startWatching) return;
  _Hide();
  startWatching();
}

void UIDialogBattleResult::ShowAgain() { ShowProcess(); }

bool UIDialogBattleResult::fellToRobot() const {
  const eliminationLog* log = eliminationLog::ins.get();
  const Elimination* fall = log ? log->of(playerName(world().prefs())) : nullptr;
  return fall && !fall->killer.empty();
}

void UIDialogBattleResult::leaveMatch() {
  if (isEnded) return;
  isEnded = true;
  GameWin = false;
  // The player's robot still stands among the others and is the next to go.
  placed = std::max(1, static_cast<int>(world().findAllWithTag("robot").size()));
  fillFigures();
  if (sendMatchReport) sendMatchReport(result_);
  OnButtonOk();
}

void UIDialogBattleResult::OnButtonOk() {
  // The loader will not hide this dialog; leaving the scene must not leave the game modal.
  if (SetModal) UIDialogMessage::isModalShow = false;
  // Scene 0 continues to the loader's last target, which is this battle when the play button
  // came through the loader: OK would start another match instead of returning to the menu.
  if (levelLoader::ins) levelLoader::ins->gotoscene = kMenuScene;
  world().loadScene(kLoaderScene);
}

}  // namespace kestrune
