#pragma once
// Which of the 32 layers meet which. Symmetric; every pair meets by default. Applies to contacts,
// trigger pairs and queries alike, and is the main tool for keeping the pair count down: a trigger
// that only needs to hear about robots should sit on a layer that meets only the robots' layer.
#include <array>
#include <cstdint>

namespace engine::physics {

class LayerMatrix {
 public:
  static constexpr int kLayerCount = 32;

  LayerMatrix() { rows_.fill(~0u); }

  // Layers outside 0..31 are ignored (a programmer error caught in debug builds).
  void setCollides(int layerA, int layerB, bool collides);
  bool collides(int layerA, int layerB) const;
  // Bit mask of the layers that `layer` meets.
  uint32_t row(int layer) const;

  bool operator==(const LayerMatrix& other) const = default;

 private:
  std::array<uint32_t, kLayerCount> rows_;
};

}  // namespace engine::physics
