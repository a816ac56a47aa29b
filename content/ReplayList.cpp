/*
 * Lists the replays of a directory in a panel over the menu and hands a chosen one on to be
 * played. openReplayList reads the directory once and builds a fixed set of row buttons; turning a
 * page makes no new ones, showPage only relabels them from the entries. press uses the same page
 * arithmetic to get from a row back to its entry, so page_ must change through showPage alone or
 * the labels and the presses would disagree. A press stores a request through requestReplay and
 * does not play anything here.
 */
#include "content/ReplayList.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "content/DifficultyContent.h"
#include "content/ReplayWindow.h"
#include "content/UiBuilders.h"
#include "engine/core/World.h"
#include "frontend/UIDialogMessage.h"
#include "frontend/closeOnBack.h"

namespace kestrune::content {
namespace {

namespace ui = engine::ui;

constexpr int kListCanvasOrder = 45;  // over the menu and its rules panel, under the message box
constexpr glm::vec2 kPanelSize{860.0f, 600.0f};
constexpr float kRowHeight = 58.0f;
constexpr float kRowGap = 10.0f;
constexpr float kFirstRowTop = -60.0f;  // under the header strip

// normal leaves the switch and shares the last return with a value outside the three levels, which
// therefore reads "Normal" too.
std::string levelName(Difficulty level) {
  switch (level) {
    case Difficulty::easy: return "Easy";
    case Difficulty::hard: return "Hard";
    case Difficulty::normal: break;
  }
  return "Normal";
}

void tellWhy(const std::string& file, const std::string& error) {
  UIDialogMessage::Show("This replay cannot be played:\n" + error + "\n(" + file + ")", "OK", std::string("Replay"));
}

}  // namespace

// An entry with an error returns right after the date, because createdUnix is the only replay
// field it fills. The date keeps its "unknown date" text when the local time cannot be worked out.
std::string replayRowText(const ReplayEntry& entry) {
  const std::time_t when = std::time_t(entry.replay.createdUnix);
  std::tm local{};
  char date[48] = "unknown date";
  if (localtime_r(&when, &local)) std::strftime(date, sizeof date, "%a %d %b %Y  %H:%M", &local);
  std::string text = date;
  if (!entry.error.empty()) return text + "   cannot be played";
  const Replay& r = entry.replay;
  // A placement of 0 counts as not finished even when ended is set, so a row never shows "#0".
  if (!r.ended || r.placement <= 0) {
    text += "   not finished";
  } else if (r.placement == 1) {
    text += "   Victory";
  } else {
    text += "   #" + std::to_string(r.placement) + " of " + std::to_string(r.robots);
  }
  text += "   " + std::to_string(r.kills) + (r.kills == 1 ? " kill" : " kills");
  text += "   " + levelName(r.difficulty);
  return text;
}

int ReplayListPanel::pages() const {
  // Rounds up, with one page at least: 6 entries give 11 / 6 = 1, 7 give 12 / 6 = 2, and none give
  // 0, raised to 1 so that the clamp in showPage has a valid range.
  return std::max(1, (int(entries.size()) + kReplayRowsPerPage - 1) / kReplayRowsPerPage);
}

void ReplayListPanel::showPage(int page) {
  // The pager's buttons ask for page - 1 and page + 1 unchecked; the clamp makes them do nothing
  // new at either end.
  page_ = std::clamp(page, 0, pages() - 1);
  for (size_t i = 0; i < rows.size(); ++i) {
    ui::Button* row = rows[i].get();
    if (!row) continue;
    // Row 2 of page 1 shows entry 1 * 6 + 2 = 8. press must compute the same index.
    const size_t at = size_t(page_ * kReplayRowsPerPage) + i;
    // On a part-filled last page the spare rows are hidden before any entry is looked up for them.
    row->entity().setActive(at < entries.size());
    if (at >= entries.size()) continue;
    // A file that cannot be played lies flat, its text in the warning colour.
    const bool playable = entries[at].error.empty();
    if (auto* face = row->entity().get<ui::Image>()) face->color = playable ? theme().button.normal : theme().colour("card");
    if (engine::Entity* text = row->entity().findChild("Text")) {
      if (auto* label = text->get<ui::Text>()) {
        label->text = replayRowText(entries[at]);
        label->color = playable ? theme().button.text : theme().colour("danger");
      }
    }
  }
  if (pager) pager->setActive(pages() > 1);
  if (pageLabel) pageLabel->text = "Page " + std::to_string(page_ + 1) + " of " + std::to_string(pages());
  if (emptyLabel) emptyLabel->entity().setActive(entries.empty());
}

void ReplayListPanel::press(int row) {
  const size_t at = size_t(page_ * kReplayRowsPerPage + row);
  if (row < 0 || at >= entries.size()) return;
  const ReplayEntry& entry = entries[at];
  if (!entry.error.empty()) {
    tellWhy(entry.file.filename().string(), entry.error);
    return;
  }
  // The list holds the headers only: the whole file is read now (it may have changed since).
  engine::Result<Replay> read = readReplayFile(entry.file);
  if (!read) {
    tellWhy(entry.file.filename().string(), read.error());
    return;
  }
  ReplayRequest request{std::move(read).value(), {}};
  // Lets the playback close by itself after its last picture instead of waiting for Escape.
  request.options.endsByItself = true;
  requestReplay(std::move(request));
}

ReplayListPanel& openReplayList(engine::World& world, const std::filesystem::path& dir) {
  engine::Entity& canvas = makeCanvas(world, "replayList", kListCanvasOrder);
  closeOnBack& back = canvas.add<closeOnBack>();
  back.layer = kListCanvasOrder;
  back.destroyOnClose = true;
  engine::Entity& root = canvas.createChild("ReplayListPanel");
  stretchRect(root);
  root.add<ui::Image>().color = theme().colour("scrim");  // the menu below takes no press meanwhile
  ReplayListPanel& list = root.add<ReplayListPanel>();
  list.dir = dir;
  if (!dir.empty()) list.entries = listReplays(dir);

  engine::Entity& box = addHeadedPanel(root, "box", "Replays", {kCenter, kCenter, {0.0f, 0.0f}, kPanelSize});
  // The callbacks hold a Ref rather than the reference, so a press after the panel is destroyed
  // does nothing.
  const engine::Ref<ReplayListPanel> self(&list);
  for (int i = 0; i < kReplayRowsPerPage; ++i) {
    // The rows are 68 apart: row 5 starts at -60 - 5 * 68 = -400 and ends at -458, above the pager
    // at the bottom of the 600 high panel.
    const Place place{kTop, kTop, {0.0f, kFirstRowTop - float(i) * (kRowHeight + kRowGap)}, {kPanelSize.x - 60.0f, kRowHeight}};
    ui::Button& row = addButton(box, "row" + std::to_string(i), "", place, [self, i] {
      if (self) self->press(i);
    });
    list.rows.emplace_back(&row);
  }
  ui::Text& empty = addLabel(box, "empty",
                             dir.empty() ? "Replays are not kept: the game has no data directory."
                                         : "No replays yet. Every match you play is kept here.",
                             {kCenter, kCenter, {0.0f, 30.0f}, {kPanelSize.x - 80.0f, 80.0f}}, "body");
  empty.color = theme().colour("textMuted");
  list.emptyLabel = &empty;

  engine::Entity& pager = addRect(box, "pager", {kBottomLeft, kBottomLeft, {30.0f, 24.0f}, {420.0f, 60.0f}});
  addButton(pager, "previous", "<", {{0.0f, 0.5f}, {0.0f, 0.5f}, {0.0f, 0.0f}, {80.0f, 60.0f}}, [self] {
    if (self) self->showPage(self->page() - 1);
  });
  list.pageLabel = &addLabel(pager, "page", "", {kCenter, kCenter, {0.0f, 0.0f}, {220.0f, 60.0f}}, "body");
  addButton(pager, "next", ">", {{1.0f, 0.5f}, {1.0f, 0.5f}, {0.0f, 0.0f}, {80.0f, 60.0f}}, [self] {
    if (self) self->showPage(self->page() + 1);
  });
  list.pager = &pager;
  const engine::Ref<closeOnBack> closer(&back);
  // Back is not the screen's main action: the focus starts on the newest replay.
  addButton(box, "back", "Back", {kBottomRight, kBottomRight, {-30.0f, 24.0f}, {200.0f, 60.0f}}, [closer] {
    if (closer) closer->close();
  });
  // Comes last because showPage fills the rows, the pager and both labels, and skips the ones not
  // set yet.
  list.showPage(0);
  return list;
}

void buildReplaysButton(engine::World& world, engine::Entity& menuCanvas, const std::filesystem::path& dir) {
  engine::World* w = &world;
  // Beside the rules button: narrow enough to leave PLAY its room on a 4:3 screen.
  addButton(menuCanvas, "replaysButton", "Replays", {kBottomLeft, kBottomLeft, {210.0f, 30.0f}, {130.0f, 60.0f}},
            [w, dir] { openReplayList(*w, dir); });
}

}  // namespace kestrune::content
