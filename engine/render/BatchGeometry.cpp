#include "engine/render/BatchGeometry.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

namespace engine {

namespace {
constexpr float pi = 3.14159265358979323846f;

void quad(std::vector<BatchVertex>& out, const BatchVertex& bl, const BatchVertex& br,
          const BatchVertex& tr, const BatchVertex& tl) {
  out.insert(out.end(), {bl, br, tr, bl, tr, tl});
}

glm::vec3 toCamera(const CameraView& camera, const glm::vec3& at) {
  if (camera.orthographic) return -camera.forward();
  const glm::vec3 d = camera.position - at;
  const float len = glm::length(d);
  return len > 1e-6f ? d / len : -camera.forward();
}
}  // namespace

void appendSprite(std::vector<BatchVertex>& out, const SpriteDraw& draw) {
  if (!draw.sprite || !draw.sprite->texture) return;
  const Sprite& s = *draw.sprite;
  const glm::vec2 size = s.size();
  const float x0 = -s.pivot.x * size.x, x1 = x0 + size.x;
  const float y0 = -s.pivot.y * size.y, y1 = y0 + size.y;
  // Texture rows run top to bottom: the top of the sprite samples uvMin.y.
  float u0 = s.uvMin.x, u1 = s.uvMax.x, vTop = s.uvMin.y, vBottom = s.uvMax.y;
  if (draw.flipX) std::swap(u0, u1);
  if (draw.flipY) std::swap(vTop, vBottom);
  const glm::vec4 c = draw.color.vec4();
  auto at = [&](float x, float y) { return glm::vec3(draw.model * glm::vec4(x, y, 0, 1)); };
  quad(out, {at(x0, y0), {u0, vBottom}, c}, {at(x1, y0), {u1, vBottom}, c},
       {at(x1, y1), {u1, vTop}, c}, {at(x0, y1), {u0, vTop}, c});
}

void appendLine(std::vector<BatchVertex>& out, const LineDraw& line, const CameraView& camera) {
  const std::size_t n = line.points.size();
  if (n < 2) return;
  std::vector<glm::vec3> p(n);
  for (std::size_t i = 0; i < n; ++i)
    p[i] = line.worldSpace ? line.points[i] : glm::vec3(line.model * glm::vec4(line.points[i], 1));
  const bool loop = line.loop && n > 2;
  auto widthAt = [&](std::size_t i) { return i < line.widths.size() ? line.widths[i] : line.width; };
  auto colorAt = [&](std::size_t i) {
    return (i < line.colors.size() ? line.colors[i] : line.color).vec4();
  };
  // Per point: the side vector is perpendicular to the local tangent and to the view ray, so
  // the ribbon shows its full width from any angle and neighbouring segments share edges.
  const std::size_t count = loop ? n + 1 : n;
  std::vector<glm::vec3> left(count), right(count);
  std::vector<float> u(count, 0.0f);
  float travelled = 0.0f;
  for (std::size_t k = 0; k < count; ++k) {
    const std::size_t i = k % n;
    glm::vec3 tangent;
    if (loop) {
      tangent = p[(i + 1) % n] - p[(i + n - 1) % n];
    } else if (i == 0) {
      tangent = p[1] - p[0];
    } else if (i == n - 1) {
      tangent = p[n - 1] - p[n - 2];
    } else {
      tangent = p[i + 1] - p[i - 1];
    }
    glm::vec3 side = glm::cross(tangent, toCamera(camera, p[i]));
    const float len = glm::length(side);
    side = len > 1e-6f ? side / len : glm::vec3(0, 1, 0);
    const float half = widthAt(i) * 0.5f;
    left[k] = p[i] - side * half;
    right[k] = p[i] + side * half;
    if (k > 0) travelled += glm::length(p[i] - p[(k - 1) % n]);
    u[k] = travelled;
  }
  const float total = travelled > 0 ? travelled : 1.0f;
  for (std::size_t k = 0; k + 1 < count; ++k) {
    const std::size_t i = k % n, j = (k + 1) % n;
    const glm::vec4 ci = colorAt(i), cj = colorAt(j);
    quad(out, {left[k], {u[k] / total, 0}, ci}, {left[k + 1], {u[k + 1] / total, 0}, cj},
         {right[k + 1], {u[k + 1] / total, 1}, cj}, {right[k], {u[k] / total, 1}, ci});
  }
}

void appendParticles(std::vector<BatchVertex>& out, const ParticleDraw& draw,
                     const CameraView& camera) {
  const glm::vec3 camRight = camera.right(), camUp = camera.up();
  for (const auto& particle : draw.particles) {
    const float a = particle.rotation * pi / 180.0f;
    const float h = particle.size * 0.5f;
    const glm::vec3 r = (camRight * std::cos(a) + camUp * std::sin(a)) * h;
    const glm::vec3 up = (-camRight * std::sin(a) + camUp * std::cos(a)) * h;
    const glm::vec4 c = particle.color.vec4();
    const glm::vec3 o = particle.position;
    quad(out, {o - r - up, {0, 1}, c}, {o + r - up, {1, 1}, c}, {o + r + up, {1, 0}, c},
         {o - r + up, {0, 0}, c});
  }
}

void appendRect(std::vector<BatchVertex>& out, const Rect& rect, glm::vec2 uvMin, glm::vec2 uvMax,
                const Color& color) {
  const glm::vec4 c = color.vec4();
  // uvMin is the top-left of the picture (texture rows run downward), canvas y runs up.
  quad(out, {{rect.x, rect.y, 0}, {uvMin.x, uvMax.y}, c},
       {{rect.right(), rect.y, 0}, {uvMax.x, uvMax.y}, c},
       {{rect.right(), rect.top(), 0}, {uvMax.x, uvMin.y}, c},
       {{rect.x, rect.top(), 0}, {uvMin.x, uvMin.y}, c});
}

void appendRoundedRect(std::vector<BatchVertex>& out, const Rect& rect, float radius, const Color& color,
                       bool ring) {
  const float r = std::min({radius, rect.width * 0.5f, rect.height * 0.5f});
  // Three columns and three rows: the corners take a quarter of the shape each, the edges and the
  // middle stretch its centre line.
  const float xs[4] = {rect.x, rect.x + r, rect.right() - r, rect.right()};
  const float ys[4] = {rect.y, rect.y + r, rect.top() - r, rect.top()};
  const float u0 = ring ? 0.5f : 0.0f;
  const float us[4] = {u0, u0 + 0.25f, u0 + 0.25f, u0 + 0.5f};
  const float vs[4] = {1.0f, 0.5f, 0.5f, 0.0f};  // texture rows run downward, canvas y up
  const glm::vec4 c = color.vec4();
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 3; ++col) {
      if (xs[col + 1] <= xs[col] || ys[row + 1] <= ys[row]) continue;
      quad(out, {{xs[col], ys[row], 0}, {us[col], vs[row]}, c}, {{xs[col + 1], ys[row], 0}, {us[col + 1], vs[row]}, c},
           {{xs[col + 1], ys[row + 1], 0}, {us[col + 1], vs[row + 1]}, c},
           {{xs[col], ys[row + 1], 0}, {us[col], vs[row + 1]}, c});
    }
  }
}

Image roundShapes(int size) {
  Image image(size * 2, size);
  const float half = float(size) * 0.5f;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const float d = std::hypot(float(x) + 0.5f - half, float(y) + 0.5f - half);
      // One pixel of soft edge, outside; the ring has one inside as well.
      const float disc = std::clamp(half - d, 0.0f, 1.0f);
      const float ring = std::min(disc, std::clamp(d - half * 0.75f, 0.0f, 1.0f));
      image.setPixel(x, y, Color(1, 1, 1, disc));
      image.setPixel(x + size, y, Color(1, 1, 1, ring));
    }
  }
  return image;
}

void appendUiQuad(std::vector<BatchVertex>& out, const UiQuad& q) {
  const float amount = std::clamp(q.fillAmount, 0.0f, 1.0f);
  if (q.fill != FillMethod::none && amount <= 0.0f) return;
  const std::size_t first = out.size();
  const Rect& r = q.rect;
  // uv of a point given as fractions (fx, fy) of the rectangle from its bottom-left.
  auto uvAt = [&](float fx, float fy) {
    return glm::vec2(q.uvMin.x + (q.uvMax.x - q.uvMin.x) * fx,
                     q.uvMax.y - (q.uvMax.y - q.uvMin.y) * fy);
  };
  auto vertexAt = [&](float fx, float fy) {
    return BatchVertex{{r.x + r.width * fx, r.y + r.height * fy, 0}, uvAt(fx, fy), q.color.vec4()};
  };
  float fx0 = 0, fx1 = 1, fy0 = 0, fy1 = 1;
  if (q.fill == FillMethod::horizontal) {
    if (q.fillOrigin == 1) fx0 = 1 - amount; else fx1 = amount;
  } else if (q.fill == FillMethod::vertical) {
    if (q.fillOrigin == 1) fy0 = 1 - amount; else fy1 = amount;
  }
  if (q.fill != FillMethod::radial360 || amount >= 1.0f) {
    quad(out, vertexAt(fx0, fy0), vertexAt(fx1, fy0), vertexAt(fx1, fy1), vertexAt(fx0, fy1));
  } else {
    // Clockwise sweep from the origin side, as a fan from the centre. The boundary point for an
    // angle is where the ray from the centre leaves the unit square; the corners are added as
    // samples so the fan follows the square's edges exactly.
    // Angles in degrees from straight up, clockwise: bottom, right, top, left.
    constexpr float originAngles[4] = {180.0f, 90.0f, 0.0f, 270.0f};
    const float startAngle = originAngles[((q.fillOrigin % 4) + 4) % 4];
    const float sweep = amount * 360.0f;
    auto boundary = [&](float degrees) {
      const float a = degrees * pi / 180.0f;
      const float dx = std::sin(a), dy = std::cos(a);  // 0 degrees points up, clockwise
      const float t = 0.5f / std::max(std::abs(dx), std::abs(dy));
      return glm::vec2(0.5f + dx * t, 0.5f + dy * t);
    };
    std::vector<float> angles{0.0f};
    for (float corner = 45.0f; corner < 360.0f; corner += 90.0f) {
      const float rel = std::fmod(corner - startAngle + 720.0f, 360.0f);
      if (rel > 0 && rel < sweep) angles.push_back(rel);
    }
    angles.push_back(sweep);
    std::sort(angles.begin(), angles.end());
    const BatchVertex centre = vertexAt(0.5f, 0.5f);
    for (std::size_t i = 0; i + 1 < angles.size(); ++i) {
      const glm::vec2 a = boundary(startAngle + angles[i]), b = boundary(startAngle + angles[i + 1]);
      out.insert(out.end(), {centre, vertexAt(b.x, b.y), vertexAt(a.x, a.y)});
    }
  }
  if (q.rotation != 0.0f) {
    const float a = q.rotation * pi / 180.0f, c = std::cos(a), s = std::sin(a);
    const glm::vec2 pivot(r.x + r.width * q.pivot.x, r.y + r.height * q.pivot.y);
    for (std::size_t i = first; i < out.size(); ++i) {
      const glm::vec2 d = glm::vec2(out[i].position) - pivot;
      out[i].position = glm::vec3(pivot + glm::vec2(d.x * c - d.y * s, d.x * s + d.y * c), 0);
    }
  }
}

float coveredArea(const std::vector<BatchVertex>& t) {
  float area = 0.0f;
  for (std::size_t i = 0; i + 2 < t.size(); i += 3) {
    const glm::vec2 a(t[i].position), b(t[i + 1].position), c(t[i + 2].position);
    area += std::abs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) * 0.5f;
  }
  return area;
}

}  // namespace engine
