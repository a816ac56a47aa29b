/*
 * Builds the settings screen, which the menu and the battle both use, and the battle's counters,
 * pause panel and spectator view. Each builder creates its widgets and hands their addresses to a
 * frontend component; the buttons call back through a Ref that is tested at each press.
 * addPlayerControls runs the battle's builders in order, since the pause menu needs the settings
 * screen and the result dialog needs the spectator. It looks up the minimap, camera and result
 * dialog once, so they must exist before it runs; what it can't find is skipped.
 */
#include "content/PlayerControls.h"

#include <string>

#include "battle/eliminationLog.h"
#include "content/HudContent.h"
#include "content/Looks.h"
#include "content/Theme.h"
#include "content/UiBuilders.h"
#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Joystick.h"
#include "frontend/GameSettings.h"
#include "frontend/UIDialogBattleResult.h"
#include "frontend/pauseMenu.h"
#include "frontend/screenFade.h"
#include "frontend/settingsScreen.h"
#include "frontend/settingsWatcher.h"
#include "frontend/showfps.h"
#include "presentation/JoystickLook.h"
#include "frontend/battleCounters.h"
#include "presentation/flowplayer.h"
#include "frontend/spectator.h"
#include "presentation/teamMarkers.h"

namespace kestrune::content {
namespace {

namespace ui = engine::ui;
using engine::Entity;

constexpr int kCountersCanvasOrder = 1;    // with the HUD
constexpr int kPauseCanvasOrder = 55;      // above the result dialog, below the message box
constexpr int kSettingsCanvasOrder = 58;   // above the pause panel

constexpr glm::vec2 kSettingsPanel{880.0f, 600.0f};
constexpr float kRowHeight = 40.0f;
constexpr float kTabsTop = -80.0f;         // the page tabs' centre below the panel's top, under its header
constexpr float kRowsTop = -130.0f;        // first row's centre below the panel's top
constexpr glm::vec2 kPausePanel{460.0f, 400.0f};

// A full-screen layer that dims what lies behind and takes its presses, with a centred panel
// whose header carries the title. The layer fades in each time it is shown.
Entity& modalPanel(Entity& parent, const std::string& name, const std::string& title, glm::vec2 size) {
  Entity& root = parent.createChild(name);
  stretchRect(root);
  root.add<ui::Image>().color = theme().colour("scrim");
  root.add<ui::CanvasGroup>();
  root.add<FadeOnShow>();
  // The builders below look this child up by the name "Panel" to put their own widgets in it, so
  // the name must change in all of them or not at all.
  Entity& panel = addImage(root, "Panel", {kCenter, kCenter, {0.0f, 0.0f}, size}).entity();
  const float header = theme().space(7);
  ui::Image& strip = addImage(panel, "header", {kTop, kTop, {0.0f, 0.0f}, {size.x, header}}, "panelHeader");
  strip.raycastTarget = false;
  ui::Text& caption = addLabel(strip.entity(), "title", title, {kCenter, kCenter, {0.0f, 0.0f}, {size.x - theme().space(4), header}},
                               "title");
  caption.bold = true;
  caption.color = theme().colour("accent");
  // The layer is returned rather than the panel: switching it off hides the dimming and the box
  // together.
  return root;
}

ui::Text& leftLabel(Entity& parent, const std::string& name, const std::string& text, const Place& place,
                    std::string_view size = "body") {
  ui::Text& label = addLabel(parent, name, text, place, size);
  label.align = ui::TextAlign::left;
  label.wrap = false;
  return label;
}

void buildSettingsRows(settingsScreen& screen, Entity& panel) {
  const engine::Ref<settingsScreen> self(&screen);
  // Leaves 20 units free at either side of the panel and shares the rest equally. With four pages,
  // for example, a tab gets (880 - 40) / 4 = 210.
  const float tabWidth = (kSettingsPanel.x - 40.0f) / float(screen.pages.size());
  for (size_t p = 0; p < screen.pages.size(); ++p) {
    const SettingsPage& page = screen.pages[p];
    // x is the tab's centre counted from the panel's middle. With four pages the centres fall at
    // -315, -105, 105 and 315, and the 10 units taken off each width keep neighbours apart.
    const float x = -kSettingsPanel.x / 2.0f + 20.0f + tabWidth * (float(p) + 0.5f);
    ui::Button& tab = addButton(panel, "tab" + page.title, page.title, {kTop, kTop, {x, kTabsTop}, {tabWidth - 10.0f, 44.0f}},
                                [self, p] {
                                  if (self) self->showPage(p);
                                });
    screen.tabCaptions.emplace_back(tab.entity().findChild("Text")->get<ui::Text>());

    // The page's root is as large as the panel and shares its top, so row offsets measured here
    // are also offsets from the panel's top. One root for each page lets a whole page be switched
    // at once.
    Entity& rows = addRect(panel, "page" + page.title, {kTop, kTop, {0.0f, 0.0f}, {kSettingsPanel.x, kSettingsPanel.y}});
    screen.pageRoots.emplace_back(&rows);
    // Gets exactly one text for each row, in row order, so that screen.values[p][r] belongs to
    // pages[p].rows[r]. tabCaptions and pageRoots follow the same page order.
    std::vector<engine::Ref<ui::Text>> values;
    for (size_t r = 0; r < page.rows.size(); ++r) {
      const SettingRow& row = page.rows[r];
      // Offsets grow downwards as negative numbers: row 0 lies at -130, row 3 at -130 - 3 * 40 =
      // -250.
      const float y = kRowsTop - kRowHeight * float(r);
      // Every other row lies on a faint stripe, so a caption is read with its value.
      if (r % 2 == 0) {
        addImage(rows, "stripe" + std::to_string(r), {kTop, kTop, {0.0f, y}, {kSettingsPanel.x - 40.0f, kRowHeight}}, "rowStripe")
            .raycastTarget = false;
      }
      leftLabel(rows, "caption" + std::to_string(r), row.caption, {kTop, kTop, {-170.0f, y}, {460.0f, kRowHeight}});
      if (row.action) {
        // The key itself is the button: press it, then the new key.
        const BoundAction action = *row.action;
        ui::Button& key = addButton(rows, "key" + std::to_string(r), "", {kTop, kTop, {250.0f, y}, {200.0f, kRowHeight - 6.0f}},
                                    [self, action] {
                                      if (self) self->beginRebind(action);
                                    });
        // A key cap: darker than a button, as a key on a keyboard.
        key.get<ui::Image>()->color = theme().colour("keyCap");
        key.get<ui::Image>()->cornerRadius = theme().smallCornerRadius;
        values.emplace_back(key.entity().findChild("Text")->get<ui::Text>());
        // The key's text is already in values, so leaving out the arrows and the well still keeps
        // one entry for this row.
        continue;
      }
      // The arrows carry the page and row numbers, not the row itself, so pages and rows must keep
      // their order once the screen is built.
      addButton(rows, "less" + std::to_string(r), "<", {kTop, kTop, {125.0f, y}, {44.0f, kRowHeight - 6.0f}}, [self, p, r] {
        if (self) self->step(p, r, -1);
      });
      // The value sits in a well between its two arrows.
      ui::Image& well = addImage(rows, "well" + std::to_string(r), {kTop, kTop, {250.0f, y}, {190.0f, kRowHeight - 6.0f}}, "track");
      well.cornerRadius = theme().smallCornerRadius;
      well.raycastTarget = false;
      ui::Text& value = addLabel(well.entity(), "value" + std::to_string(r), "", {kCenter, kCenter, {0.0f, 0.0f}, {180.0f, kRowHeight}},
                                 "body");
      value.bold = true;
      values.emplace_back(&value);
      addButton(rows, "more" + std::to_string(r), ">", {kTop, kTop, {375.0f, y}, {44.0f, kRowHeight - 6.0f}}, [self, p, r] {
        if (self) self->step(p, r, +1);
      });
    }
    screen.values.push_back(std::move(values));
    // Matched by the page's exact title: under another title this line would not be built. It goes
    // where the next row would start, 4 units higher; after 8 rows that is -130 - 320 + 4 = -446.
    if (page.title == "Controls") {
      // The keys that are not the player's to change, where the player looks for keys.
      ui::Text& fixed = addLabel(rows, "fixedKeys",
                                 "Escape, Start: pause   Arrows: walk   F11, Alt+Enter: full screen   Tab: next robot",
                                 {kTop, kTop, {0.0f, kRowsTop - kRowHeight * float(page.rows.size()) + 4.0f},
                                  {kSettingsPanel.x - 40.0f, 30.0f}},
                                 "caption");
      fixed.color = theme().colour("textMuted");
    }
  }
}

}  // namespace

settingsScreen& buildSettingsScreen(engine::World& world) {
  Entity& canvas = makeCanvas(world, "settingsCanvas", kSettingsCanvasOrder);
  // The component sits on the canvas and not on the layer that is hidden below, so closing the
  // screen doesn't deactivate the component that has to open it again.
  settingsScreen& screen = canvas.add<settingsScreen>();
  Entity& root = modalPanel(canvas, "Settings", "Settings", kSettingsPanel);
  Entity& panel = *root.findChild("Panel");
  screen.root = &root;
  // Nothing between adding the component and this call fills screen.pages, so the component must
  // come with its pages already in place; otherwise no tabs or rows are made.
  buildSettingsRows(screen, panel);
  screen.message = &addLabel(panel, "message", "", {kBottomCenter, kBottomCenter, {0.0f, 64.0f}, {kSettingsPanel.x - 40.0f, 30.0f}},
                             "caption");
  screen.message->color = theme().colour("warning");
  const engine::Ref<settingsScreen> self(&screen);
  addButton(panel, "back", "Back (Escape)", {kBottomCenter, kBottomCenter, {0.0f, 12.0f}, {240.0f, 48.0f}}, [self] {
    if (self) self->close();
  });
  root.setActive(false);
  return screen;
}

namespace {

// The frame-rate counter shows only when its setting is on.
void followFpsSetting(engine::World& world, Entity& counter) {
  const engine::Ref<Entity> shown(&counter);
  // The watcher gets an entity of its own: on the counter it would be deactivated together with
  // it, and could then not be relied on to show it again.
  world.createEntity("fpsSetting").add<settingsWatcher>().onChange = [shown](const GameSettings& s) {
    if (shown) shown->setActive(s.showFps);
  };
}

}  // namespace

void addMenuSettings(engine::World& world, Entity& menuCanvas) {
  settingsScreen& screen = buildSettingsScreen(world);
  const engine::Ref<settingsScreen> open(&screen);
  addButton(menuCanvas, "settingsButton", "Settings", {kBottomLeft, kBottomLeft, {20.0f, 100.0f}, {180.0f, 60.0f}}, [open] {
    if (open) open->open();
  });
  // The label is looked up just once, so the caller must have added "fps" to its canvas before
  // this call. Without it the settings button still works and no watcher is made.
  if (Entity* fps = menuCanvas.findChild("fps")) followFpsSetting(world, *fps);
}

namespace {

void buildCounters(engine::World& world) {
  Entity& canvas = makeCanvas(world, "counters canvas", kCountersCanvasOrder);
  battleCounters& counters = canvas.add<battleCounters>();
  auto hudText = [&](const std::string& name, const Place& place, std::string_view size, ui::TextAlign align) -> ui::Text& {
    ui::Text& text = addLabel(canvas, name, "", place, size);
    text.align = align;
    text.wrap = false;
    text.bold = true;
    return text;
  };
  // Top centre, under the match timer's place.
  addImage(canvas, "countersBack", {kTop, kTop, {0.0f, -10.0f}, {400.0f, 76.0f}}, "hudPanel").raycastTarget = false;
  // Both lines fit on the plate, which spans -10 to -86: this one covers -12 to -46, the zone time
  // -50 to -80.
  counters.standing = &hudText("standing", {kTop, kTop, {0.0f, -12.0f}, {380.0f, 34.0f}}, "hudStanding", ui::TextAlign::center);
  counters.zone = &hudText("zoneTime", {kTop, kTop, {0.0f, -50.0f}, {380.0f, 30.0f}}, "hudZone", ui::TextAlign::center);
  // The kill feed on the left, under the board.
  for (size_t i = 0; i < battleCounters::kFeedLines; ++i) {
    // Lines are 28 high in steps of 30, so 2 units stay free between them; feed[0] is the top one
    // at -196, feed[1] follows at -226.
    ui::Text& line = hudText("feed" + std::to_string(i), {kTopLeft, kTopLeft, {24.0f, -196.0f - 30.0f * float(i)}, {460.0f, 28.0f}},
                             "hudFeed", ui::TextAlign::left);
    line.color = theme().colour("feedText");
    counters.feed.emplace_back(&line);
  }
  ui::Text& fpsText = hudText("fps", {kTop, kTop, {0.0f, -90.0f}, {160.0f, 26.0f}}, "caption", ui::TextAlign::center);
  showfps& fps = fpsText.entity().add<showfps>();
  fps.mytext = &fpsText;
  counters.fps = &fps;
  // This switches the text's own entity, and showfps with it; the other counters on the canvas are
  // not touched.
  followFpsSetting(world, fpsText.entity());
}

// The pause panel and its leave-match question.
pauseMenu& buildPause(engine::World& world, settingsScreen& settings) {
  Entity& canvas = makeCanvas(world, "pauseCanvas", kPauseCanvasOrder);
  // As with the settings screen, the component lives on the canvas, outside the two layers it
  // shows, so it stays active while both are hidden.
  pauseMenu& menu = canvas.add<pauseMenu>();
  menu.settings = &settings;
  const engine::Ref<pauseMenu> self(&menu);

  Entity& pause = modalPanel(canvas, "pausePanel", "Paused", kPausePanel);
  Entity& panel = *pause.findChild("Panel");
  // The three buttons are 60 high in steps of 75, which leaves 15 between them. The last ends 320
  // below the top of the 400 high panel, clear of the hint, whose upper edge is at 348.
  addButton(panel, "resume", "Resume", {kTop, kTop, {0.0f, -110.0f}, {300.0f, 60.0f}}, [self] {
    if (self) self->resume();
  });
  addButton(panel, "settings", "Settings", {kTop, kTop, {0.0f, -185.0f}, {300.0f, 60.0f}}, [self] {
    if (self) self->openSettings();
  });
  addButton(panel, "leave", "Leave match", {kTop, kTop, {0.0f, -260.0f}, {300.0f, 60.0f}}, [self] {
    if (self) self->askLeave();
  });
  ui::Text& hint = addLabel(panel, "keys", "Escape, P or Start: resume", {kBottomCenter, kBottomCenter, {0.0f, 22.0f}, {420.0f, 30.0f}},
                            "caption");
  hint.color = theme().colour("textMuted");
  menu.keysHint = &hint;
  menu.panel = &pause;
  pause.setActive(false);

  // The question is a sibling of the pause panel, not its child, so either can be shown while the
  // other is hidden.
  Entity& confirm = modalPanel(canvas, "leaveQuestion", "Leave the match?", {560.0f, 260.0f});
  Entity& box = *confirm.findChild("Panel");
  menu.confirmText = &addLabel(box, "question", "", {kTop, kTop, {0.0f, -64.0f}, {500.0f, 90.0f}}, "label");
  addButton(box, "leave", "Leave", {kBottomCenter, kBottomCenter, {-120.0f, 28.0f}, {200.0f, 60.0f}}, [self] {
    if (self) self->leave();
  });
  // The focus lands on staying: a stray Enter never gives the match up.
  addButton(box, "stay", "Stay", {kBottomCenter, kBottomCenter, {120.0f, 28.0f}, {200.0f, 60.0f}}, [self] {
    if (self) self->cancelLeave();
  }).preferFocus = true;
  menu.confirm = &confirm;
  confirm.setActive(false);
  return menu;
}

// "Watch" beside OK on the result dialog, and the spectator with its label.
spectator& buildWatching(engine::World& world, UIDialogBattleResult& result) {
  // Order 2 puts this one above the counters and still far below the pause panel's 55.
  Entity& canvas = makeCanvas(world, "watchCanvas", kCountersCanvasOrder + 1);
  spectator& watcher = canvas.add<spectator>();
  // findBuilt is used because the scene may still be under construction here. Without a camera
  // entity the spectator's camera is simply left unset.
  if (Entity* camera = findBuilt(world, "camera")) watcher.camera = camera->get<flowplayer>();
  // Low in the middle, between the sticks' areas, over the fallen player's own bars: clear of
  // the followed robot, which the camera keeps just below the centre.
  Entity& labelRoot = addImage(canvas, "watching", {kBottomCenter, kBottomCenter, {0.0f, 16.0f}, {520.0f, 80.0f}},
                               "overlay")
                          .entity();
  labelRoot.get<ui::Image>()->raycastTarget = false;
  watcher.label = &addLabel(labelRoot, "label", "", {kTop, kTop, {0.0f, -4.0f}, {500.0f, 38.0f}}, "hudStanding");
  watcher.label->bold = true;
  watcher.label->wrap = false;
  ui::Text& keys = addLabel(labelRoot, "keys", "Tab or a stick: next robot   Escape: results",
                            {kBottomCenter, kBottomCenter, {0.0f, 4.0f}, {500.0f, 28.0f}}, "caption");
  keys.color = theme().colour("textMuted");
  keys.wrap = false;
  watcher.labelRoot = &labelRoot;
  labelRoot.setActive(false);

  const engine::Ref<UIDialogBattleResult> dialog(&result);
  const engine::Ref<spectator> self(&watcher);
  // The dialog and the spectator are linked both ways: startWatching leads from the dialog to the
  // spectator, onStop back to the dialog. Each side holds the other by Ref, so either may be
  // destroyed first.
  watcher.onStop = [dialog] {
    if (dialog) dialog->ShowAgain();
  };
  result.startWatching = [self] {
    if (self) self->start();
  };
  // OK is moved by 115 from wherever it stands, while Watch has a fixed place at -115. Run this
  // once for a dialog: a second run would shift OK again and add another Watch button.
  if (Entity* ok = result.uibutton.get()) {
    // OK and Watch side by side where OK stood alone.
    if (auto* rect = ok->get<ui::RectLayout>()) rect->setAnchoredPosition(rect->anchoredPosition() + glm::vec2(115.0f, 0.0f));
    if (Entity* panel = ok->parent()) {
      ui::Button& watch = addButton(*panel, "watch", "Watch", {kBottomCenter, kBottomCenter, {-115.0f, 24.0f}, {200.0f, 64.0f}},
                                    [dialog] {
                                      if (dialog) dialog->OnButtonWatch();
                                    });
      result.watchButton = &watch.entity();
      // Starts hidden; the dialog has the button's entity in watchButton to show it with.
      watch.entity().setActive(false);
    }
  }
  return watcher;
}

// The sticks as the settings size, fade and place them.
void applyStickSettings(engine::World& world, const GameSettings& s) {
  // The setting is a percentage: 100 keeps kJoystickRadius, 150 makes it half as large again.
  // Everything below is worked out from the settings and constants, never from the present layout,
  // so repeated calls don't add up.
  const float size = float(s.stickSize) / 100.0f;
  const float radius = kJoystickRadius * size;
  for (const char* tag : {"joystickMove", "joystickWeapon"}) {
    Entity* area = findBuilt(world, tag, true);
    JoystickLook* look = area ? area->get<JoystickLook>() : nullptr;
    auto* rect = area ? area->get<ui::RectLayout>() : nullptr;
    if (!look || !rect) continue;
    const bool moveStick = std::string(tag) == "joystickMove";
    // 0 is the left edge, 1 the right. Unswapped, the move stick compares true with false and gets
    // 0, the weapon stick false with false and gets 1; swapping reverses both.
    const float corner = moveStick == s.swapSticks ? 1.0f : 0.0f;
    rect->anchorMin.x = rect->anchorMax.x = rect->pivot.x = corner;
    // On the right the rest point is mirrored within the area, so it keeps its distance from the
    // outer edge. In an area 500 wide, for example, a rest x of 150 becomes 350.
    const glm::vec2 rest{corner == 0 ? kJoystickRest.x : kJoystickArea.x - kJoystickRest.x, kJoystickRest.y};
    look->restPosition = rest;
    look->radius = radius;
    look->idleAlpha = float(s.stickOpacity) / 100.0f;
    // The range is a fraction of half the area's shorter side, so it has to be set again whenever
    // the radius changes. For example, a radius of 100 in a 500 by 400 area gives 100 / 200 = 0.5.
    if (auto* stick = area->get<ui::Joystick>()) stick->handleRange = radius / (0.5f * std::min(kJoystickArea.x, kJoystickArea.y));
    // The base reaches 20 units past the radius all round at 100 percent, and that margin scales
    // with the stick.
    if (Entity* base = look->base.get()) base->get<ui::RectLayout>()->sizeDelta = glm::vec2(2.0f * radius + 40.0f * size);
    if (Entity* knob = look->knob.get()) knob->get<ui::RectLayout>()->sizeDelta = glm::vec2(80.0f * size);
  }
}

}  // namespace

void addPlayerControls(engine::World& world) {
  // The minimap keeps its corner at any UI scale; it is a map, not something to read.
  if (Entity* map = findBuilt(world, "minimap canvas")) {
    if (auto* canvas = map->get<ui::Canvas>()) canvas->followsUserScale = false;
  }
  world.createEntity("eliminationLog").add<eliminationLog>();
  buildCounters(world);
  // Built before the pause menu, which keeps the screen's address for its Settings button.
  settingsScreen& settings = buildSettingsScreen(world);
  pauseMenu& pause = buildPause(world, settings);
  if (auto* result = world.findObjectOfType<UIDialogBattleResult>(true)) {
    pause.result = result;
    spectator& watcher = buildWatching(world, *result);
    const engine::Ref<spectator> watching(&watcher);
    // Pausing is refused only while the spectator is running; if the spectator is gone, it is
    // allowed. With no result dialog in the scene, mayPause is left as the menu set it up.
    pause.mayPause = [watching] { return !watching || !watching->watching(); };
  }
  teamMarkers::registerSprites(world);
  Entity& looks = world.createEntity("settingsLooks");
  teamMarkers& markers = looks.add<teamMarkers>();
  const engine::Ref<teamMarkers> marks(&markers);
  engine::World* w = &world;
  looks.add<settingsWatcher>().onChange = [marks, w](const GameSettings& s) {
    // The one colour-blind switch: shape markers over the robots and the team colours' other forms.
    if (marks) marks->shown = s.colourBlind;
    // The team materials are shared, so repainting them also changes robots that are already on
    // the field.
    applyTeamColours(s.colourBlind);
    applyStickSettings(*w, s);
  };
}

}  // namespace kestrune::content
