#pragma once
// Tool: once per setting of `applybutton`, gives every active renderer under `orderobj` the draw
// layer and order given here, sparing those on "undergame", and logs what it did.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/fwd.h"

namespace kestrune {

class setorder : public engine::Component {
 public:
  static constexpr const char* kSparedLayer = "undergame";

  bool applybutton = false;  // set to run once; the tool clears it
  engine::Ref<engine::Entity> orderobj;
  std::string sortingLayerName;
  int sortingOrder = 0;

  void onFrame() override;
};

}  // namespace kestrune
