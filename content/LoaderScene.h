#pragma once
// The loader scene (build index 0): the persistent scene loader dialog with its progress bar and
// percentage, the frame-rate setting and, when a server is configured, the persistent web client
// with its three connectivity indicators.
#include "engine/core/fwd.h"

namespace kestrune::content {

struct SceneSettings;

constexpr int kLoaderSceneIndex = 0;

void registerLoaderScene(engine::World& world, const SceneSettings& settings);

}  // namespace kestrune::content
