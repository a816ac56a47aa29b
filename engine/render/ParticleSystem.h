#pragma once
// CPU particles emitted from the entity's position. Particles fly in world space, so they stay
// behind when the emitter moves; stop() ends emission and lets those in flight live out. They draw
// from the world's visual random source (VisualRandom), never from the game's.
#include "engine/render/ParticleEmitter.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"

namespace engine {

class ParticleSystem : public Renderer {
 public:
  ParticleSettings& settings() { return emitter_.settings; }
  const ParticleSettings& settings() const { return emitter_.settings; }
  // Start playing each time the component is enabled (a pooled effect plays anew when taken).
  // The start waits for the next simulation step, so settings made right after creation count.
  bool playOnEnable = true;
  TexturePtr texture;  // optional; a soft round dot when unset

  void play();  // starts now (and fires the burst)
  void stop() { emitter_.stop(); }
  bool isEmitting() const { return emitter_.isEmitting(); }
  bool isAlive() const { return emitter_.isAlive(); }
  void emit(int count);
  void clear() { emitter_.clear(); }
  std::size_t particleCount() const { return emitter_.particles().size(); }

  // Called by the RenderSystem once per frame with the frame's game seconds.
  void simulate(float dt);

  void onEnable() override { pendingPlay_ = playOnEnable; }
  void collect(DrawList& list, const RenderContext& context) override;

 private:
  ParticleEmitter emitter_;
  bool pendingPlay_ = false;
};

}  // namespace engine
