#include "content/HudContent.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "content/Looks.h"
#include "content/Theme.h"
#include "engine/core/Entity.h"
#include "engine/core/World.h"
#include "engine/render/Image.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"
#include "engine/render/UiMask.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/RectLayout.h"
#include "engine/ui/Text.h"
#include "presentation/JoystickLook.h"
#include "presentation/minimaphandler.h"

namespace kestrune::content {

namespace {

using engine::Entity;
using engine::ui::RectLayout;

constexpr float kMinimapCanvasFactor = 5.0f;  // minimap canvas units per HUD canvas unit
constexpr float kMinimapFrame = 1024.0f;      // map units: the frame shows 200 world units around the player
constexpr float kArenaMapSize = 512.0f;       // map units: 200 world units at 2.56
constexpr float kZoneRingAtScaleOne = 2.0f * minimaphandler::kMapScale;  // zones have radius 1 at scale 1
// Colours and type sizes come from the theme (content/data/theme.json).
const glm::vec4& hudColour(std::string_view name) { return theme().colour(name); }
float hudSize(std::string_view name) { return theme().fontSize(name); }


RectLayout& place(Entity& e, glm::vec2 anchor, glm::vec2 pivot, glm::vec2 size, glm::vec2 at) {
  RectLayout& rect = e.get<RectLayout>() ? *e.get<RectLayout>() : e.add<RectLayout>();
  rect.anchorMin = rect.anchorMax = anchor;
  rect.pivot = pivot;
  rect.sizeDelta = size;
  rect.setAnchoredPosition(at);
  return rect;
}

void stretch(Entity& e) {
  RectLayout& rect = e.get<RectLayout>() ? *e.get<RectLayout>() : e.add<RectLayout>();
  rect.anchorMin = {0, 0};
  rect.anchorMax = {1, 1};
  rect.sizeDelta = {0, 0};
}

void styleText(Entity& e, float size, glm::vec4 colour, engine::ui::TextAlign align, bool bold = true) {
  if (auto* text = e.get<engine::ui::Text>()) {
    text->fontSize = size;
    text->color = colour;
    text->align = align;
    text->bold = bold;
    text->wrap = false;
    // HUD texts are read, never pressed: a press on one reaches the joystick area under it.
    text->raycastTarget = false;
  }
}

engine::ui::Image& panel(Entity& parent, const std::string& name, glm::vec2 anchor, glm::vec2 pivot, glm::vec2 size,
                         glm::vec2 at, glm::vec4 colour) {
  Entity& e = parent.createChild(name);
  place(e, anchor, pivot, size, at);
  engine::ui::Image& image = e.add<engine::ui::Image>();
  image.color = colour;
  image.raycastTarget = false;
  return image;
}

engine::ui::Text& label(Entity& parent, const std::string& name, const std::string& text) {
  engine::ui::Text& t = parent.createChild(name).add<engine::ui::Text>();
  t.text = text;
  t.raycastTarget = false;
  return t;
}

// Ring and dot pictures for the minimap, drawn here (white; the images tint them).
void registerMinimapSprites(engine::World& world) {
  auto* render = world.system<engine::RenderSystem>();
  if (!render) return;
  constexpr int size = 128;
  engine::Image ring(size, size);
  engine::Image dot(size, size);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const float d = std::hypot(x + 0.5f - size / 2.0f, y + 0.5f - size / 2.0f);
      if (d <= size / 2.0f && d >= size / 2.0f - 5.0f) ring.setPixel(x, y, engine::Color::white());
      if (d <= size / 2.0f) dot.setPixel(x, y, engine::Color::white());
    }
  }
  render->registerSprite("minimapRing", engine::Sprite::create(engine::Texture::create(std::move(ring))));
  render->registerSprite("minimapDot", engine::Sprite::create(engine::Texture::create(std::move(dot))));
}

void styleBoard(Entity& canvas, Entity& backdrop) {
  Entity* board = canvas.findChild("board");
  if (!board) return;
  stretch(*board);
  panel(backdrop, "boardPanel", {0, 1}, {0, 1}, {480, 4 * 38 + 16}, {12, -12}, hudColour("hudPanel"));
  for (size_t row = 0; row < board->children().size(); ++row) {
    Entity& line = *board->children()[row];
    place(line, {0, 1}, {0, 1}, {460, 36}, {24, -20 - 38.0f * static_cast<float>(row)});
    styleText(line, hudSize("hudBoard"), row == 0 ? hudColour("marker") : hudColour("text"), engine::ui::TextAlign::left);
  }
  if (Entity* playerRow = canvas.findChild("playerRow")) {
    stretch(*playerRow);
    if (Entity* text = playerRow->findChild("text")) {
      place(*text, {0, 1}, {0, 1}, {460, 36}, {24, -20 - 38.0f * 3});
      styleText(*text, hudSize("hudBoard"), hudColour("hudPlayerRow"), engine::ui::TextAlign::left);
    }
  }
}

void styleCounters(Entity& canvas, Entity& backdrop) {
  if (Entity* kills = canvas.findChild("kills")) {
    panel(backdrop, "killsPanel", {1, 1}, {1, 1}, {250, 70}, {-12, -12}, hudColour("hudPanel"));
    Entity& caption = label(canvas, "killsCaption", "KILLS").entity();
    place(caption, {1, 1}, {1, 1}, {140, 60}, {-110, -17});
    styleText(caption, hudSize("hudCounter"), hudColour("marker"), engine::ui::TextAlign::right);
    place(*kills, {1, 1}, {1, 1}, {90, 60}, {-20, -17});
    styleText(*kills, hudSize("hudKills"), hudColour("text"), engine::ui::TextAlign::right);
  }
  if (Entity* count = canvas.findChild("playerCount")) {
    place(*count, {1, 1}, {1, 1}, {240, 50}, {-12, -90});
    styleText(*count, hudSize("hudCounter"), hudColour("text"), engine::ui::TextAlign::right);
  }
  if (Entity* timer = canvas.findChild("timer")) {
    place(*timer, {0.5f, 1}, {0.5f, 1}, {400, 70}, {0, -14});
    styleText(*timer, hudSize("hudTimer"), hudColour("text"), engine::ui::TextAlign::center);
  }
  if (Entity* ammo = canvas.findChild("ammo")) {
    place(*ammo, {1, 0}, {1, 0}, {240, 60}, {-24, 24});
    styleText(*ammo, hudSize("hudAmmo"), hudColour("text"), engine::ui::TextAlign::right);
  }
}

void styleBars(Entity& canvas, Entity& backdrop) {
  struct Bar {
    const char* name;
    float height;
    float y;
    glm::vec4 colour;
  };
  for (const Bar& bar : {Bar{"health", 26, 64, hudColour("health")}, Bar{"shild", 14, 42, hudColour("shield")}}) {
    Entity* e = canvas.findChild(bar.name);
    if (!e) continue;
    panel(backdrop, std::string(bar.name) + "Back", {0.5f, 0}, {0.5f, 0}, {428, bar.height + 8}, {0, bar.y - 4}, hudColour("hudPanel"));
    place(*e, {0.5f, 0}, {0.5f, 0}, {420, bar.height}, {0, bar.y});
    if (auto* image = e->get<engine::ui::Image>()) {
      image->color = bar.colour;
      image->fillMethod = engine::ui::FillMethod::horizontal;
      image->raycastTarget = false;
    }
  }
}

// The start button and the countdown of the drop-in, where the scene has them.
void styleStart(engine::World& world) {
  Entity* start = findBuilt(world, "start");
  if (!start || !start->get<engine::ui::Button>()) return;
  // Bottom right, just above the aim joystick's area and below the minimap, clear of the player's
  // robot, which the camera keeps just below the centre.
  if (!start->get<RectLayout>()) place(*start, {1, 0}, {1, 0}, {260, 90}, {-20, kJoystickArea.y + 10});
  if (!start->get<engine::ui::Image>()) start->add<engine::ui::Image>().color = hudColour("startButton");
  if (!start->findChild("caption")) {
    Entity& caption = label(*start, "caption", "START").entity();
    stretch(caption);
    styleText(caption, hudSize("hudStart"), hudColour("text"), engine::ui::TextAlign::center);
  }
}

// The drop-in's countdown and its movement hint: big and central while the match is about to
// begin, the hint above the bars where the thumb goes.
void styleDropIn(engine::World& world) {
  Entity* panel = findBuilt(world, "drop-in panel");
  if (!panel) return;
  stretch(*panel);
  if (Entity* timer = panel->findChild("timer")) {
    // Above the robot and between the board and the start button, also on a 4:3 screen.
    place(*timer, {0.5f, 0.5f}, {0.5f, 0.5f}, {520, 90}, {0, 110});
    styleText(*timer, hudSize("hudAmmo"), hudColour("text"), engine::ui::TextAlign::center);
  }
  if (Entity* hint = findBuilt(world, "tutui")) {
    stretch(*hint);
    if (Entity* text = hint->findChild("text")) {
      // Between the two joysticks' areas, which leave 380 units at 4:3: it wraps to two lines.
      place(*text, {0.5f, 0}, {0.5f, 0}, {380, 72}, {0, 104});
      styleText(*text, hudSize("hudHint"), hudColour("marker"), engine::ui::TextAlign::center);
      if (auto* t = text->get<engine::ui::Text>()) t->wrap = true;
    }
  }
}

// A joystick's touch area in one lower corner (x 0 left, 1 right), with its base and knob.
void styleJoystick(engine::World& world, const char* tag, float corner) {
  Entity* area = findBuilt(world, tag, true);
  engine::ui::Joystick* stick = area ? area->get<engine::ui::Joystick>() : nullptr;
  if (!stick) return;
  place(*area, {corner, 0}, {corner, 0}, kJoystickArea, {0, 0});
  // The stick reaches full deflection kJoystickRadius from its base.
  stick->handleRange = kJoystickRadius / (0.5f * std::min(kJoystickArea.x, kJoystickArea.y));
  // An invisible surface that takes the press; the ring and dot take none.
  engine::ui::Image& surface = area->get<engine::ui::Image>() ? *area->get<engine::ui::Image>()
                                                                : area->add<engine::ui::Image>();
  surface.color = hudColour("clear");
  surface.raycastTarget = true;
  const glm::vec2 rest{corner == 0 ? kJoystickRest.x : kJoystickArea.x - kJoystickRest.x, kJoystickRest.y};
  auto part = [&](const char* name, const char* sprite, float size, glm::vec4 colour) -> Entity& {
    Entity& e = area->findChild(name) ? *area->findChild(name) : area->createChild(name);
    place(e, {0, 0}, {0.5f, 0.5f}, {size, size}, rest);
    engine::ui::Image& image = e.get<engine::ui::Image>() ? *e.get<engine::ui::Image>() : e.add<engine::ui::Image>();
    image.sprite = sprite;
    image.color = colour;
    image.raycastTarget = false;
    return e;
  };
  Entity& base = part("base", "minimapRing", 2.0f * kJoystickRadius + 40.0f, hudColour("stickRing"));
  Entity& knob = part("knob", "minimapDot", 80.0f, hudColour("stickRing"));
  JoystickLook& look = area->get<JoystickLook>() ? *area->get<JoystickLook>() : area->add<JoystickLook>();
  look.joystick = *stick;
  look.base = base;
  look.knob = knob;
  look.restPosition = rest;
  look.radius = kJoystickRadius;
}

// The HUD's screen-space canvases lay out in the whole screen, so that what is anchored to an
// edge stays on a 4:3 screen too.
void fitToScreen(engine::World& world) {
  for (const char* name : {"canvas", "drop-in canvas", "hud backdrop", "minimap canvas"}) {
    if (Entity* e = findBuilt(world, name)) {
      if (auto* canvas = e->get<engine::ui::Canvas>(); canvas && !canvas->worldSpace) canvas->fitScreen = true;
    }
  }
}

// World position of the object the next-zone marker hangs under (the world's origin when the
// marker has no parent or the scene has no marker).
glm::vec3 markerParentPosition(engine::World& world) {
  const Entity* marker = findBuilt(world, "nextzone", true);
  const Entity* parent = marker ? marker->parent() : nullptr;
  return parent ? parent->transform().position() : glm::vec3(0.0f);
}

glm::vec2 minimapPoint(glm::vec3 worldPosition) {
  return minimaphandler::kMapScale * glm::vec2(worldPosition.x, worldPosition.z);
}

void buildMinimap(engine::World& world) {
  Entity& canvasObject = world.createEntity("minimap canvas");
  engine::ui::Canvas& canvas = canvasObject.add<engine::ui::Canvas>();
  canvas.referenceResolution = engine::ui::Canvas::kDefaultReference * kMinimapCanvasFactor;
  canvas.sortingOrder = 2;
  Entity& frame = canvasObject.createChild("minimap");
  place(frame, {1, 1}, {1, 1}, {kMinimapFrame, kMinimapFrame}, {-60, -450});  // under the kill count
  frame.add<engine::ui::Image>().color = hudColour("minimapFrame");
  // The map scrolls and the zone rings grow past the frame's edges: nothing shows outside it.
  frame.add<engine::UiMask>();

  Entity& map = frame.createChild("map");
  place(map, {0, 0}, {0, 0}, {kArenaMapSize, kArenaMapSize}, {minimaphandler::kMapOffset, minimaphandler::kMapOffset});
  map.add<engine::ui::Image>().color = hudColour("minimapGround");
  // The minimap places the next-zone ring by the marker's local position, relative to the
  // marker's parent in the world; the ring's parent on the map stands where that object stands,
  // measured from the map's corner (world 0, 0), so the ring sits where the next zone will be.
  Entity& markerParent = map.createChild("nextzone parent");
  place(markerParent, {0, 0}, {0, 0}, {0, 0}, minimapPoint(markerParentPosition(world)));
  Entity& nextRing = markerParent.createChild("nextRing");
  place(nextRing, {0, 0}, {0.5f, 0.5f}, {kZoneRingAtScaleOne, kZoneRingAtScaleOne}, {0, 0});
  engine::ui::Image& nextImage = nextRing.add<engine::ui::Image>();
  nextImage.sprite = "minimapRing";
  nextImage.color = hudColour("minimapNext");

  Entity& safeRing = frame.createChild("safeRing");
  place(safeRing, {0, 0}, {0.5f, 0.5f}, {kZoneRingAtScaleOne, kZoneRingAtScaleOne}, {0, 0});
  engine::ui::Image& safeImage = safeRing.add<engine::ui::Image>();
  safeImage.sprite = "minimapRing";
  safeImage.color = hudColour("minimapSafe");

  Entity& arrow = frame.createChild("arrow");
  // Pivot at its foot in the frame's centre, so it turns about the player's spot.
  place(arrow, {0.5f, 0.5f}, {0.5f, 0.0f}, {36, 300}, {0, 0});
  arrow.add<engine::ui::Image>().color = hudColour("minimapArrow");
  arrow.setActive(false);

  Entity& you = frame.createChild("you");
  place(you, {0.5f, 0.5f}, {0.5f, 0.5f}, {70, 70}, {0, 0});
  engine::ui::Image& youImage = you.add<engine::ui::Image>();
  youImage.sprite = "minimapDot";
  youImage.color = theme().team(Team::player);

  minimaphandler& minimap = frame.add<minimaphandler>();
  minimap.mappos = map;
  minimap.arrow = arrow;
  minimap.uinextzone = nextRing;
  minimap.uisafezone = safeRing;
}

}  // namespace

void buildBattleHud(engine::World& world) {
  registerMinimapSprites(world);
  Entity& backdropObject = world.createEntity("hud backdrop");
  engine::ui::Canvas& backdropCanvas = backdropObject.add<engine::ui::Canvas>();
  backdropCanvas.sortingOrder = -1;  // under the HUD canvas
  if (Entity* canvas = findBuilt(world, "canvas"); canvas && canvas->get<engine::ui::Canvas>()) {
    styleBoard(*canvas, backdropObject);
    styleCounters(*canvas, backdropObject);
    styleBars(*canvas, backdropObject);
  }
  styleStart(world);
  styleDropIn(world);
  styleJoystick(world, "joystickMove", 0.0f);
  styleJoystick(world, "joystickWeapon", 1.0f);
  buildMinimap(world);
  fitToScreen(world);
}

}  // namespace kestrune::content
