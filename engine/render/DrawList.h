#pragma once
// One frame's worth of things to draw, filled by whoever owns the scene (the RenderSystem in a
// game, the test directly) and handed to a RenderDevice. Plain data: no GL types in here.
//
// World items use the engine frame and world units. UI items use canvas units (see
// CanvasScaler) with the origin at the bottom-left corner and y up; they draw after the world,
// in submission order, so later items cover earlier ones.
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include "engine/render/CameraView.h"
#include "engine/render/Color.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Rect.h"
#include "engine/render/Sprite.h"

namespace engine {

// Position in draw order for transparent items: layer index, then order within the layer.
struct SortKey {
  int layer = 0;  // SortingLayers index
  int order = 0;  // order within the layer; higher draws later (on top)
};

struct MeshDraw {
  MeshPtr mesh;
  MaterialPtr material;
  glm::mat4 model{1.0f};
  SortKey sort;
};

struct SpriteDraw {
  SpritePtr sprite;
  glm::mat4 model{1.0f};
  Color color;
  bool flipX = false;
  bool flipY = false;
  SortKey sort;
};

// A polyline drawn as a flat ribbon turned toward the camera. Also used for trails, which give
// every point its own width and colour.
struct LineDraw {
  std::vector<glm::vec3> points;
  glm::mat4 model{1.0f};       // applied to the points unless worldSpace
  bool worldSpace = true;
  bool loop = false;           // join the last point back to the first
  float width = 0.1f;          // world units, used when widths is empty
  Color color;                 // used when colors is empty
  std::vector<float> widths;   // per point, world units
  std::vector<Color> colors;   // per point
  TexturePtr texture;          // optional, u runs along the line
  SortKey sort;
};

struct ParticleQuad {
  glm::vec3 position{0.0f};  // world units
  float size = 1.0f;         // world units, edge length
  float rotation = 0.0f;     // degrees about the view axis
  Color color;
};

struct ParticleDraw {
  std::vector<ParticleQuad> particles;
  TexturePtr texture;        // optional; a soft round dot when unset
  glm::vec3 origin{0.0f};    // for sorting against other transparent things
  SortKey sort;
};

enum class FillMethod { none, horizontal, vertical, radial360 };

struct UiQuad {
  Rect rect;                 // canvas units
  Color color;
  TexturePtr texture;        // optional
  glm::vec2 uvMin{0.0f, 0.0f};
  glm::vec2 uvMax{1.0f, 1.0f};
  FillMethod fill = FillMethod::none;
  float fillAmount = 1.0f;   // 0..1 of the rectangle shown
  int fillOrigin = 0;        // horizontal: 0 left, 1 right; vertical: 0 bottom, 1 top;
                             // radial360: 0 bottom, 1 right, 2 top, 3 left (clockwise)
  float rotation = 0.0f;     // degrees, counter-clockwise about pivot
  glm::vec2 pivot{0.5f, 0.5f};
  std::optional<Rect> clip;  // canvas units; nothing outside it is drawn
  // Canvas units; above 0 an untextured, unfilled quad is drawn with rounded corners, and as a
  // ring along its edge alone (a quarter of the radius wide) when outline is set.
  float cornerRadius = 0.0f;
  bool outline = false;
};

enum class TextAlign { start, center, end };  // left/bottom, middle, right/top

struct UiText {
  std::string text;          // UTF-8; '\n' starts a new line
  Rect rect;                 // canvas units
  float fontSize = 24.0f;    // canvas units (pixel size at reference resolution)
  bool bold = false;
  Color color;
  TextAlign horizontal = TextAlign::start;
  TextAlign vertical = TextAlign::center;
  bool wrap = false;         // break lines at the rectangle's width
  std::optional<Rect> clip;
};

using UiItem = std::variant<UiQuad, UiText>;

// A UI item placed in the world (name tags, damage numbers, bars over robots): its canvas units
// are mapped to the world by model; drawn with the transparent items, facing -z like sprites.
struct WorldUiDraw {
  UiItem item;
  glm::mat4 model{1.0f};  // canvas units to world units
  SortKey sort;
};

struct DrawList {
  CameraView camera;
  Color clearColor{0.1f, 0.1f, 0.12f, 1.0f};
  glm::vec3 lightDirection{-0.4f, -1.0f, 0.3f};  // direction the light travels, world frame
  Color lightColor{1.0f, 0.97f, 0.9f, 1.0f};
  float ambient = 0.45f;                           // 0..1 of the colour lit by the sky

  std::vector<MeshDraw> meshes;
  std::vector<SpriteDraw> sprites;
  std::vector<LineDraw> lines;
  std::vector<ParticleDraw> particles;
  std::vector<WorldUiDraw> worldUi;
  std::vector<UiItem> ui;

  void clear() {
    meshes.clear();
    sprites.clear();
    lines.clear();
    particles.clear();
    worldUi.clear();
    ui.clear();
  }
};

}  // namespace engine
