/*
 * Keeps one 32-bit row per layer; each write sets or clears the mirrored bits in both rows, so a
 * lookup needs only one.
 */
#include "engine/physics/LayerMatrix.h"

#include "engine/util/Assert.h"

namespace engine::physics {

namespace {
bool validLayer(int layer) { return layer >= 0 && layer < LayerMatrix::kLayerCount; }
}  // namespace

void LayerMatrix::setCollides(int layerA, int layerB, bool collides) {
  KESTRUNE_ASSERT(validLayer(layerA) && validLayer(layerB), "layers are 0..31");
  // Guards the shifts and the array index where the assert is compiled out.
  if (!validLayer(layerA) || !validLayer(layerB)) return;
  const uint32_t bitA = 1u << layerA;
  const uint32_t bitB = 1u << layerB;
  if (collides) {
    // Layers 1 and 3: row 1 gains 8, row 3 gains 2.
    rows_[layerA] |= bitB;
    rows_[layerB] |= bitA;
  } else {
    rows_[layerA] &= ~bitB;
    rows_[layerB] &= ~bitA;
  }
}

bool LayerMatrix::collides(int layerA, int layerB) const {
  // An invalid layer meets nothing.
  if (!validLayer(layerA) || !validLayer(layerB)) return false;
  return (rows_[layerA] >> layerB) & 1u;
}

uint32_t LayerMatrix::row(int layer) const { return validLayer(layer) ? rows_[layer] : 0u; }

}  // namespace engine::physics
