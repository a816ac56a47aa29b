#pragma once
// A coloured rectangle, optionally showing a sprite, optionally filled only in part (bars, rings).
#include <string>

#include "engine/ui/Graphic.h"

namespace engine::ui {

enum class FillMethod { none, horizontal, vertical, radial };

class Image : public Graphic {
 public:
  std::string sprite;            // name of a sprite in the renderer's library; empty: plain colour
  FillMethod fillMethod = FillMethod::none;
  float fillAmount = 1.0f;       // 0..1, used when fillMethod is not none
  float cornerRadius = 0.0f;     // canvas units; rounds a plain, unfilled rectangle's corners
  bool outline = false;          // with a corner radius: only a ring along the edge is drawn

  void setFill(float amount);    // clamps to [0, 1]
};

}  // namespace engine::ui
