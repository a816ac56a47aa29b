/*
 * Fetches its own renderer before the first frame, then compares colour and layer with the source
 * each frame and writes only what differs. With either renderer unset, nothing is copied.
 */
#include "presentation/colorLayerToThis.h"

#include "engine/core/Entity.h"
#include "engine/render/Renderer.h"
#include "engine/util/Log.h"

namespace kestrune {

void colorLayerToThis::onFirstFrame() {
  engine::log::line(entity().name());
  Mrn = get<engine::Renderer>();
}

void colorLayerToThis::onFrame() {
  if (!Prn || !Mrn) return;
  const engine::Color wanted = Prn->materialColor();
  // Comparing first means material() is asked for only when the colour really changed.
  if (wanted != Mrn->materialColor()) {
    if (engine::MaterialPtr own = Mrn->material()) own->color = wanted;
  }
  if (Prn->sortingLayerName != Mrn->sortingLayerName) Mrn->sortingLayerName = Prn->sortingLayerName;
}

}  // namespace kestrune
