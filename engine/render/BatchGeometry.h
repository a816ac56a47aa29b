#pragma once
// CPU-side geometry for everything that is not a mesh: sprite quads, line ribbons, particle
// billboards and UI quads all become coloured, textured triangles of one vertex format. Kept
// free of GL so the shapes (fill fractions, ribbon widths, billboard facing) can be tested.
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/render/DrawList.h"
#include "engine/render/Image.h"

namespace engine {

struct BatchVertex {
  glm::vec3 position{0.0f};
  glm::vec2 uv{0.0f};
  glm::vec4 color{1.0f};
};

// Triangles (three vertices each) appended to out.
void appendSprite(std::vector<BatchVertex>& out, const SpriteDraw& sprite);
// A ribbon of the line's width facing the camera at cameraPosition (perspective) or along
// -cameraForward (orthographic, pass a zero position and orthographic = true).
void appendLine(std::vector<BatchVertex>& out, const LineDraw& line, const CameraView& camera);
void appendParticles(std::vector<BatchVertex>& out, const ParticleDraw& particles,
                     const CameraView& camera);
// UI quad in canvas units at z = 0, with its fill fraction applied.
void appendUiQuad(std::vector<BatchVertex>& out, const UiQuad& quad);
// A rectangle with corners rounded at `radius` (canvas units), cut from the shape texture of
// roundShapes(): the quarters of its disc (or ring) make the corners, its centre lines the rest.
// A ring is a quarter of the radius wide.
void appendRoundedRect(std::vector<BatchVertex>& out, const Rect& rect, float radius, const Color& color,
                       bool ring = false);
// The uv inside roundShapes() that is solid white: plain quads drawn with that texture sample it.
inline constexpr glm::vec2 kRoundShapesSolid{0.25f, 0.5f};
// Side by side, `size` pixels high: a white disc with a soft edge, and a ring of the same size.
Image roundShapes(int size);
// A plain rectangle with explicit uvs (used for text).
void appendRect(std::vector<BatchVertex>& out, const Rect& rect, glm::vec2 uvMin, glm::vec2 uvMax,
                const Color& color);

// Area covered by triangles in out, projected on x-y (tests use it to check fill fractions).
float coveredArea(const std::vector<BatchVertex>& triangles);

}  // namespace engine
