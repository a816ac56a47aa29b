#pragma once
// The settings screen, reached from the menu and from the pause panel: four pages (sound,
// display, controls, accessibility) of rows, each a caption, its value and buttons that step it.
// A change is stored and applied at once. A key row shows the key of its action; pressing it
// waits for the next key, which is taken unless another action holds it or it keeps a meaning of
// its own (then the message line says why and nothing changes).
//
// The rows' meaning lives here; content lays them out and wires the buttons to step() and
// beginRebind().
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/fwd.h"
#include "engine/core/Ref.h"
#include "engine/ui/fwd.h"
#include "frontend/GameSettings.h"

namespace kestrune {

struct SettingRow {
  std::string caption;
  std::function<std::string(const GameSettings&)> value;  // what the row shows
  std::function<void(GameSettings&, int direction)> step;  // -1 or +1; null for key rows
  std::optional<BoundAction> action;                       // a key row
};

struct SettingsPage {
  std::string title;
  std::vector<SettingRow> rows;
};

// The four pages and their rows.
std::vector<SettingsPage> settingsPages();

class settingsScreen : public engine::Component {
 public:
  settingsScreen() { runsWhilePaused = true; }

  std::vector<SettingsPage> pages = settingsPages();
  engine::Ref<engine::Entity> root;                             // shown while open
  std::vector<engine::Ref<engine::Entity>> pageRoots;           // one per page
  std::vector<std::vector<engine::Ref<engine::ui::Text>>> values;  // [page][row]
  std::vector<engine::Ref<engine::ui::Text>> tabCaptions;       // one per page
  engine::Ref<engine::ui::Text> message;                        // prompts and refusals
  std::function<void()> onClose;                                // after the screen closed

  void open();
  void close();
  bool isOpen() const;
  void showPage(size_t page);
  size_t page() const { return page_; }
  // Steps the value of a row and applies it.
  void step(size_t page, size_t row, int direction);
  // The next key pressed goes to the action (Escape cancels).
  void beginRebind(BoundAction action);
  bool rebinding() const { return rebinding_.has_value(); }
  // A key press of this frame was taken by the screen (the pause panel leaves it alone).
  bool tookKeyThisFrame() const;

  const GameSettings& current() const { return settings_; }
  void onFrame() override;

 private:
  void apply();
  void refresh();

  GameSettings settings_;
  size_t page_ = 0;
  std::optional<BoundAction> rebinding_;
  int64_t keyTakenTick_ = -1;
};

}  // namespace kestrune
