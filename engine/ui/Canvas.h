#pragma once
// Root of a tree of UI elements. The canvas is laid out at its reference resolution and scaled
// to the window by the renderer, so element sizes stay the same relative to the screen.
//
// At the reference aspect the screen shows exactly the reference rectangle. At another aspect it
// shows more of the layout space on one axis (the scaler blends the width and height ratios, so
// the scaling stays the reference's). A canvas that fits the screen lays its root elements out in
// all the screen shows, so anchors follow the screen's edges and nothing anchored to an edge falls
// off a 4:3 screen; otherwise they keep the reference rectangle, centred on the screen.
#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/ui/RectLayout.h"

namespace engine::ui {

class Canvas : public Component {
 public:
  static constexpr glm::vec2 kDefaultReference{1280.0f, 720.0f};
  glm::vec2 referenceResolution = kDefaultReference;  // canvas units
  // The player's UI scale: every screen canvas is drawn (and hit-tested) this many times larger,
  // as if its reference resolution were that much smaller (1 by default).
  static inline float userScale = 1.0f;
  glm::vec2 scaledReference() const {
    return worldSpace || !followsUserScale ? referenceResolution : referenceResolution / userScale;
  }
  int sortingOrder = 0;                                // higher canvases draw on top
  // World-space canvases (name tags, damage numbers) are drawn in the 3D scene at their entity;
  // worldScale converts canvas units to world units there.
  bool worldSpace = false;
  float worldScale = 0.01f;

  // The window this canvas is shown in, pixels (the renderer sets it as it draws; a test sets it
  // to lay out for a window size). Zero: no window, the screen is the reference rectangle.
  glm::vec2 screenPixels{0.0f};
  // 0: scale by the width ratio, 1: by the height ratio, blended in log2 (as the renderer does).
  float match = 0.5f;
  void setScreen(glm::vec2 pixels, float widthHeightMatch) {
    screenPixels = pixels;
    match = widthHeightMatch;
  }

  // Root elements span the whole screen rather than the reference rectangle.
  bool fitScreen = false;
  // False: drawn at its own scale whatever the player's UI scale (a map).
  bool followsUserScale = true;

  // Window pixels per canvas unit.
  float scaleFactor() const;
  // What the screen shows, in this canvas's layout units (the reference rectangle is {0, 0} to
  // referenceResolution).
  Rect visibleRect() const;
  // The rectangle root elements are laid out in: visibleRect() when fitScreen, else the
  // reference rectangle.
  Rect layoutRect() const;
  // A pointer position from Input, which is in layout units of a canvas at the default reference,
  // to this canvas's layout units: canvases of another reference hit-test where they are drawn.
  glm::vec2 fromPointer(glm::vec2 pointer) const;
};

}  // namespace engine::ui
