#pragma once
// Makes the renderer on this object copy the material colour and the draw layer of `Prn` every
// frame (not the order within the layer). The colour goes into this renderer's own material copy,
// so other objects sharing the template's material keep theirs.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/render/fwd.h"

namespace kestrune {

class colorLayerToThis : public engine::Component {
 public:
  engine::Ref<engine::Renderer> Prn;  // the renderer copied from

  void onFirstFrame() override;
  void onFrame() override;

 private:
  engine::Ref<engine::Renderer> Mrn;
};

}  // namespace kestrune
