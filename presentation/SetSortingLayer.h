#pragma once
// Gives the renderer on the same object a fixed draw layer and order before its first frame.
#include <string>

#include "engine/core/Component.h"

namespace kestrune {

class SetSortingLayer : public engine::Component {
 public:
  std::string sortingLayerName;
  int sortingOrder = 0;  // within the layer; higher draws on top

  void onFirstFrame() override;
};

}  // namespace kestrune
