#pragma once
// The menu's replay list: the "Replays" button opens a panel over the menu with one row per kept
// replay, newest first, a page at a time: when it was played, the placement, the kills and the
// level. Pressing a row plays that replay in the game's window, and the list is back when it ends;
// a file that cannot be played says so in its row, and why when it is pressed. Escape or Back
// closes the panel.
#include <filesystem>
#include <string>
#include <vector>

#include "content/Replay.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

namespace engine {
class Entity;
class World;
}  // namespace engine

namespace kestrune::content {

inline constexpr int kReplayRowsPerPage = 6;

// What a row says of a replay, e.g. "Fri 25 Dec 2026  16:40   #3 of 12   2 kills   Normal" (local time).
std::string replayRowText(const ReplayEntry& entry);

class ReplayListPanel : public engine::Component {
 public:
  std::filesystem::path dir;
  std::vector<ReplayEntry> entries;  // newest first
  std::vector<engine::Ref<engine::ui::Button>> rows;
  engine::Ref<engine::ui::Text> pageLabel;
  engine::Ref<engine::Entity> pager;  // the paging buttons and label, shown when there are pages
  engine::Ref<engine::ui::Text> emptyLabel;

  int page() const { return page_; }
  int pages() const;
  void showPage(int page);
  // Plays the entry shown in this row (or says why it cannot).
  void press(int row);

 private:
  int page_ = 0;
};

// The "Replays" button on the menu's canvas; dir is where the game keeps its replays (empty:
// none are kept, and the panel says so).
void buildReplaysButton(engine::World& world, engine::Entity& menuCanvas, const std::filesystem::path& dir);
// Opens the panel over the scene (the button's action), read from the directory as it is now.
ReplayListPanel& openReplayList(engine::World& world, const std::filesystem::path& dir);

}  // namespace kestrune::content
