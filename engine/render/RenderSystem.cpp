/*
 * Turns the world into one DrawList and has the device draw it. frame() advances the particle
 * systems; render() rebuilds the list through buildDrawList(), which takes the main camera, lets
 * each visible Renderer append its items and finishes with the UI. For the UI, collectUi() goes
 * through the canvases in sorting order and collectUiTree() flattens each element tree, parents
 * before children. Screen canvases end up in device canvas units, while world canvases keep their
 * own units and carry a matrix.
 */
#include "engine/render/RenderSystem.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Entity.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/UiMask.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectLayout.h"
#include "engine/ui/Text.h"
#include "engine/util/Log.h"

namespace engine {

RenderSystem::RenderSystem(World& world, std::unique_ptr<RenderDevice> device)
    : System(world), device_(std::move(device)) {}

// An unregistered name gives null, which collectUiTree() takes as a quad without texture.
SpritePtr RenderSystem::sprite(const std::string& name) const {
  const auto it = sprites_.find(name);
  return it == sprites_.end() ? nullptr : it->second;
}

Camera* RenderSystem::mainCamera() const {
  for (Entity* e : world().findAllWithTag("MainCamera")) {
    // A tagged entity whose camera is absent or disabled is passed over, and the search goes on to
    // the next one.
    if (Camera* camera = e->get<Camera>(); camera && camera->isActiveAndEnabled()) return camera;
  }
  return nullptr;
}

void RenderSystem::frame(float dt) {
  for (ParticleSystem* p : world().findObjectsOfType<ParticleSystem>()) {
    // Particles of an inactive system stand still instead of ageing, and its pending start waits
    // too.
    if (p->isActiveAndEnabled()) p->simulate(dt);
  }
}

void RenderSystem::buildDrawList(DrawList& list) {
  list.clear();
  // Without a main camera the list keeps the view and background that clear() left in it.
  if (const Camera* camera = mainCamera()) {
    list.camera = camera->view();
    list.clearColor = camera->backgroundColor;
  }
  RenderContext context;
  // Points into the list itself, so the context is valid only as long as the list is.
  context.camera = &list.camera;
  context.time = world().time().time();
  for (Renderer* r : world().findObjectsOfType<Renderer>()) {
    if (!r->isActiveAndEnabled() || !r->visible) continue;
    // One context serves all renderers, so the sort key must be set anew before each collect().
    context.sort = {layers_.index(r->sortingLayerName), r->sortingOrder};
    r->collect(list, context);
  }
  collectUi(list);
}

void RenderSystem::collectUi(DrawList& list) {
  std::vector<ui::Canvas*> canvases = world().findObjectsOfType<ui::Canvas>();
  canvases.erase(std::remove_if(canvases.begin(), canvases.end(),
                                [](ui::Canvas* c) { return !c->isActiveAndEnabled(); }),
                 canvases.end());
  // Stable, so canvases with equal sortingOrder keep the order in which the world listed them.
  std::stable_sort(canvases.begin(), canvases.end(),
                   [](const ui::Canvas* a, const ui::Canvas* b) { return a->sortingOrder < b->sortingOrder; });
  const glm::vec2 screen(device_->drawableSize());
  const float deviceScale = device_->canvasScale();
  for (ui::Canvas* canvas : canvases) {
    if (canvas->worldSpace) {
      // Canvas units to world units about the canvas's centre, in the entity's x-y plane.
      const glm::vec2 half = canvas->referenceResolution * 0.5f;
      // Read from right to left: move the centre to the origin, shrink, then place. With a 200 x
      // 100 reference and worldScale 0.01 the corner (0, 0) goes to (-100, -50), then to (-1,
      // -0.5) before the entity's matrix applies.
      const glm::mat4 model =
          canvas->transform().worldMatrix() *
          glm::scale(glm::mat4(1.0f), glm::vec3(canvas->worldScale, canvas->worldScale, 1.0f)) *
          glm::translate(glm::mat4(1.0f), glm::vec3(-half, 0.0f));
      worldItems_.clear();
      // Scale 1 and no offset leave the items in canvas units, because the model matrix does the
      // conversion.
      for (Entity* child : canvas->entity().children()) collectUiTree(worldItems_, *child, 1.0f, {}, std::nullopt);
      // The items are moved out, so worldItems_ must be cleared before the next canvas fills it.
      for (UiItem& item : worldItems_) list.worldUi.push_back({std::move(item), model, {0, canvas->sortingOrder}});
      continue;
    }
    // Has to come before the tree is walked, as collectUiTree() reads the layout rectangles.
    canvas->setScreen(screen, device_->canvasScaler.match);  // its root elements follow the screen's edges
    // The canvas's own reference may differ from the device's; convert through pixels.
    CanvasScaler scaler = device_->canvasScaler;
    scaler.referenceResolution = canvas->scaledReference();
    const float pixelsPerUnit = scaler.scaleFactor(screen);
    // Example: at 2 pixels per layout unit and 4 per device unit the scale is 0.5, so an element
    // 100 wide becomes 50 device units, which is the same 200 pixels.
    const float scale = pixelsPerUnit / deviceScale;  // layout units to device canvas units
    const glm::vec2 offset = scaler.layoutOffset(screen) * scale;
    for (Entity* child : canvas->entity().children()) collectUiTree(list.ui, *child, scale, offset, std::nullopt);
  }
}

namespace {

// The overlap of two rectangles; an empty one (zero size) where they do not meet.
Rect intersect(const Rect& a, const Rect& b) {
  const float left = std::max(a.x, b.x);
  const float bottom = std::max(a.y, b.y);
  const float right = std::min(a.right(), b.right());
  const float top = std::min(a.top(), b.top());
  // Spans 0..10 and 20..30 give left 20 and right 10; the negative width is raised to 0. The
  // result has to stay a rectangle, since having no clip at all means uncut.
  return {left, bottom, std::max(0.0f, right - left), std::max(0.0f, top - bottom)};
}

}  // namespace

float RenderSystem::shownFontSize(const ui::Text& text, float width, float scale) const {
  const float base = text.fontSize * scale;
  if (ui::Text::sizeScale == 1.0f) return base;
  // The player's text size grows a text as far as its box lets it: a text that fitted on one
  // line stays on one line, a paragraph that wraps anyway keeps its longest word whole.
  const float grown = base * ui::Text::sizeScale;
  std::string widest = text.text;
  // Wider than the box already at the base size means the text wraps anyway, so only its longest
  // word has to fit once grown.
  if (text.wrap && device_->measureText(text.text, base, text.bold).x > width) {
    widest.clear();
    size_t start = 0;
    while (start <= text.text.size()) {
      // The last word has no separator after it; clamping to the size ends it there and lets start
      // pass the end, which stops the loop.
      const size_t end = std::min(text.text.find_first_of(" \n", start), text.text.size());
      if (end - start > widest.size()) widest = text.text.substr(start, end - start);
      start = end + 1;
    }
  }
  const float needed = device_->measureText(widest, grown, text.bold).x;
  // The second test also keeps the division below from dividing by zero.
  if (needed <= width || needed <= 0.0f) return grown;
  // Example: base 20 grown to 30 needs 300 in a box of 240, so 30 * 240 / 300 = 24 is used. In a
  // box of 150 that would be 15, so the base 20 stays.
  return std::max(base, grown * width / needed);
}

void RenderSystem::collectUiTree(std::vector<UiItem>& out, Entity& entity, float scale, glm::vec2 offset,
                                 std::optional<Rect> clip) {
  // An inactive entity takes its whole subtree with it.
  if (!entity.activeInHierarchy()) return;
  const std::optional<Rect> around = clip;  // what cuts this element's parts that are not its text
  const ui::InputField* field = nullptr;
  if (const ui::RectLayout* layout = entity.get<ui::RectLayout>()) {
    const ui::Rect r = layout->worldRect();
    const Rect rect{r.min.x * scale + offset.x, r.min.y * scale + offset.y, r.size().x * scale,
                    r.size().y * scale};
    const UiMask* mask = entity.get<UiMask>();
    const ui::InputField* box = entity.get<ui::InputField>();
    // A text field shows its line inside its box only: a text wider than the box is cut at its
    // edges instead of running over what lies beside it. What else it holds (its focus ring,
    // which stands outside the box) is not cut.
    if ((mask && mask->isActiveAndEnabled()) || (box && box->isActiveAndEnabled())) {
      // Nested clips intersect, so an inner one can only narrow what an outer one allows.
      clip = clip ? intersect(*clip, rect) : rect;
    }
    // Stays null when an active mask sits on the same entity, because a mask cuts every child and
    // not just the text.
    if (box && box->isActiveAndEnabled() && !(mask && mask->isActiveAndEnabled())) field = box;
    // Rotation about z turns UI elements (the minimap's arrow).
    const float rotation = entity.transform().localEulerAngles().z;
    // Images go in first, then texts, then the caret, so within one entity the text lies over its
    // background.
    for (ui::Image* image : entity.getAll<ui::Image>()) {
      if (!image->isActiveAndEnabled()) continue;
      UiQuad quad;
      quad.rect = rect;
      const glm::vec4 c = image->color;
      quad.color = Color(c.r, c.g, c.b, c.a * image->groupAlpha());
      if (!image->sprite.empty()) {
        if (SpritePtr s = sprite(image->sprite)) {
          quad.texture = s->texture;
          quad.uvMin = s->uvMin;
          quad.uvMax = s->uvMax;
        }
      }
      switch (image->fillMethod) {
        case ui::FillMethod::none: quad.fill = FillMethod::none; break;
        case ui::FillMethod::horizontal: quad.fill = FillMethod::horizontal; break;
        case ui::FillMethod::vertical: quad.fill = FillMethod::vertical; break;
        case ui::FillMethod::radial: quad.fill = FillMethod::radial360; break;
      }
      quad.fillAmount = image->fillAmount;
      quad.cornerRadius = image->cornerRadius * scale;
      quad.outline = image->outline;
      quad.rotation = rotation;
      quad.pivot = layout->pivot;
      quad.clip = clip;
      // Fully transparent items, for instance in a group faded to 0, are not submitted.
      if (quad.color.a > 0.0f) out.push_back(std::move(quad));
    }
    for (ui::Text* text : entity.getAll<ui::Text>()) {
      if (!text->isActiveAndEnabled() || text->text.empty()) continue;
      UiText t;
      t.text = text->text;
      t.rect = rect;
      // The width is already in device canvas units, as is the font size after scaling, so the two
      // can be compared.
      t.fontSize = shownFontSize(*text, rect.width, scale);
      t.bold = text->bold;
      const glm::vec4 c = text->color;
      t.color = Color(c.r, c.g, c.b, c.a * text->groupAlpha());
      t.horizontal = text->align == ui::TextAlign::left     ? TextAlign::start
                     : text->align == ui::TextAlign::right  ? TextAlign::end
                                                            : TextAlign::center;
      t.vertical = TextAlign::center;
      t.wrap = text->wrap;
      t.clip = clip;
      if (t.color.a > 0.0f) out.push_back(std::move(t));
    }
    // Looks the field up again, hiding the outer variable, which is null when a mask shares the
    // entity; the caret is wanted in that case too.
    if (const ui::InputField* field = entity.get<ui::InputField>();
        field && field->isActiveAndEnabled() && field->focused) {
      // Caret after the shown text, blinking twice a second on real time (paused games too).
      const bool on = std::fmod(world().time().realTime(), 1.0) < 0.5;
      const ui::Text* shown = field->textDisplay.get();
      if (on && shown) {
        const ui::RectLayout* textLayout = shown->get<ui::RectLayout>();
        // A display text without a layout of its own is taken to fill the field's rectangle.
        const ui::Rect tr = textLayout ? textLayout->worldRect() : r;
        const float size = shown->fontSize * scale;
        const glm::vec2 extent = device_->measureText(field->text, size, shown->bold);
        const float left = tr.min.x * scale + offset.x;
        const float width = tr.size().x * scale;
        float x = left + extent.x;
        // Example: left 100, width 200 and a text 60 wide put the centred text at 170..230, so the
        // caret goes to 230. Right-aligned text ends at the box edge, 300, whatever its width.
        if (shown->align == ui::TextAlign::center) x = left + (width + extent.x) * 0.5f;
        if (shown->align == ui::TextAlign::right) x = left + width;
        const float midY = (tr.min.y + tr.size().y * 0.5f) * scale + offset.y;
        UiQuad caret;
        // Centred on midY: at size 20 it starts 12 below and is 24 high. The width never drops
        // under 1 unit, so small scales keep it visible.
        caret.rect = {x + 1.0f, midY - size * 0.6f, std::max(2.0f * scale, 1.0f), size * 1.2f};
        const glm::vec4 c = shown->color;
        caret.color = Color(c.r, c.g, c.b, c.a * shown->groupAlpha());
        caret.clip = clip;
        out.push_back(caret);
      }
    }
  }
  for (Entity* child : entity.children()) {
    const bool fieldText = field && field->textDisplay && &field->textDisplay->entity() == child;
    // Only the direct child holding the field's text gets the narrowed clip; its siblings get the
    // one from outside the field.
    collectUiTree(out, *child, scale, offset, field && !fieldText ? around : clip);
  }
}

void RenderSystem::render() {
  buildDrawList(list_);
  device_->render(list_);
  if (screenshotPath_) {
    lastScreenshot_ = device_->screenshot(*screenshotPath_);
    // Dropping the path makes one request give one attempt, even when it failed; the outcome stays
    // in lastScreenshot_.
    screenshotPath_.reset();
  }
  device_->present();
}

}  // namespace engine
