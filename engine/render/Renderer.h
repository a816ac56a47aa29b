#pragma once
// Base of every component that draws something in the world. It carries the material, the draw
// layer (by name) and the order within it; the RenderSystem asks each visible one to add itself
// to the frame's DrawList.
#include <string>

#include "engine/core/Component.h"
#include "engine/render/DrawList.h"
#include "engine/render/Material.h"

namespace engine {

class Random;

struct RenderContext {
  SortKey sort;           // resolved from sortingLayerName and sortingOrder
  const CameraView* camera = nullptr;
  double time = 0.0;      // game seconds
};

class Renderer : public Component {
 public:
  // The material as given (shared with every renderer that was given the same one).
  MaterialPtr sharedMaterial;
  std::string sortingLayerName = "Default";
  int sortingOrder = 0;   // within the layer; higher draws on top
  bool visible = true;    // false hides it without disabling the component

  // This renderer's own copy of the material, made on first use, so changing its colour tints
  // only this renderer. Null while there is no shared material.
  MaterialPtr material();
  // Sets the shared material and drops the own copy.
  void setMaterial(MaterialPtr material);
  // Colour of the material in use (own copy if there is one), white without a material.
  Color materialColor() const;
  // What is drawn with: the own copy if one was made, otherwise the shared material.
  const MaterialPtr& materialInUse() const { return instance_ ? instance_ : sharedMaterial; }

  virtual void collect(DrawList& list, const RenderContext& context) = 0;

 private:
  MaterialPtr instance_;
  MaterialPtr instanceOf_;  // the shared material the copy was made from
};

}  // namespace engine
