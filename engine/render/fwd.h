#pragma once
// Declarations of the drawing components and resources, for headers that only hold pointers,
// references or Refs to them (see engine/core/fwd.h).

namespace engine {

class Camera;
class LineRenderer;
class Material;
class Mesh;
class MeshRenderer;
class ParticleSystem;
class RenderSystem;
class Renderer;
class SpriteRenderer;
struct Sprite;
class TrailRenderer;

}  // namespace engine
