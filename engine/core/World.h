#pragma once
// The running game: entities and their components, the frame loop, time, scenes, systems and the
// process services (random source, preferences, input). A headless World is what tests step
// frame by frame with no wall clock; the game's main loop steps it with measured frame times.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Component.h"
#include "engine/core/EntityOwner.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/Scene.h"
#include "engine/core/System.h"
#include "engine/core/Time.h"
#include "engine/core/fwd.h"

namespace engine {

class Input;
class Prefs;
class Random;

struct WorldOptions {
  uint64_t seed = 1;                       // the one random source's seed
  std::filesystem::path prefsFile;         // empty: an in-memory preferences store
};

class World final : public EntityOwner {
 public:
  explicit World(const WorldOptions& options = {});
  ~World() override;
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // ---- frame loop -------------------------------------------------------------------------
  void step(float frameSeconds);                   // one frame of the given real length
  void steps(int frames, float frameSeconds) {
    for (int i = 0; i < frames; ++i) step(frameSeconds);
  }
  // Paused, a frame advances no clock of the game (game time, real time, frame count), runs no
  // physics step, routine or repeating call and calls only the components and systems that run
  // while paused: a paused and resumed match goes on exactly as if it had never stopped.
  void setPaused(bool paused) { paused_ = paused; }
  bool paused() const { return paused_; }
  Time& time() { return time_; }
  const Time& time() const { return time_; }

  // ---- services ---------------------------------------------------------------------------
  Random& random() { return *random_; }
  Prefs& prefs() { return *prefs_; }
  Input& input() { return *input_; }
  System& addSystem(std::unique_ptr<System> system);
  template <class T>
  T* system() const {
    for (const auto& s : systems_) {
      if (auto* typed = dynamic_cast<T*>(s.get())) return typed;
    }
    return nullptr;
  }
  template <class T, class... Args>
  T& ensureSystem(Args&&... args) {
    if (T* existing = system<T>()) return *existing;
    return static_cast<T&>(addSystem(std::make_unique<T>(*this, std::forward<Args>(args)...)));
  }

  // ---- entities ---------------------------------------------------------------------------
  // A new active root entity in the active scene (or in the scene being built).
  Entity& createEntity(std::string name = "Entity");
  // Builds a copy of the template at the world position and rotation, optionally under a parent.
  Entity& spawn(const Template& tmpl, const glm::vec3& position = glm::vec3(0.0f),
                const glm::quat& rotation = glm::quat(1.0f, 0.0f, 0.0f, 0.0f), Entity* parent = nullptr);
  // Destroys at the end of this frame, or at the first frame end `delay` game seconds from now.
  void destroy(Entity& entity, double delay = 0);
  void destroy(Component& component);
  // The root of `entity` survives scene loads from now on.
  void keepAcrossLoads(Entity& entity);

  Entity* findWithTag(std::string_view tag) const;                // first active, creation order
  std::vector<Entity*> findAllWithTag(std::string_view tag) const;  // active ones, creation order
  // The same into `out` (cleared first), for callers that keep a buffer and ask every few frames.
  void findAllWithTag(std::string_view tag, std::vector<Entity*>& out) const;
  size_t countWithTag(std::string_view tag) const;  // how many findAllWithTag would list
  Entity* findByName(std::string_view name) const;
  // Dependent on E so that only the files that search need Entity.h.
  template <class T, class E = Entity>
  T* findObjectOfType(bool includeInactive = false) const;
  template <class T, class E = Entity>
  std::vector<T*> findObjectsOfType(bool includeInactive = false) const;
  // Every live entity in creation order (includes inactive ones).
  const std::vector<std::unique_ptr<Entity>>& entities() const { return entities_; }
  size_t liveComponentCount() const;

  // ---- scenes -----------------------------------------------------------------------------
  void registerScene(SceneInfo info);
  bool hasScene(int buildIndex) const;
  // Swap to the scene at the end of this frame. Unknown scenes are logged and ignored.
  void loadScene(int buildIndex);
  void loadScene(std::string_view name);
  // Builds the scene over the coming frames; it becomes active when all its steps have run.
  std::shared_ptr<const SceneLoad> loadSceneAsync(int buildIndex);
  // Loads a scene right now, outside the frame loop (start-up and tests).
  void loadSceneNow(int buildIndex);
  const Scene* activeScene() const { return activeScene_.get(); }
  int activeSceneIndex() const { return activeScene_ ? activeScene_->buildIndex() : -1; }
  // Called after a scene became active; dropped when `owner` is destroyed. Returns a token.
  uint64_t onSceneLoaded(Component& owner, std::function<void(const Scene&)> callback);
  void removeSceneLoaded(uint64_t token);

  // ---- routines and repeating calls (used by Component) -----------------------------------
  RoutineId startRoutine(Component& owner, Routine routine);
  void stopRoutine(RoutineId id);
  void stopRoutinesOf(const Component& owner);
  void scheduleCall(Component& owner, std::string name, double delay, double interval);
  void cancelCalls(const Component& owner, std::string_view name);  // empty name: all
  bool hasCall(const Component& owner, std::string_view name) const;

 private:
  friend class Entity;
  friend class Component;

  struct RoutineEntry {
    Ref<Component> owner;
    Routine::Handle handle;
    RoutineId id = 0;
    bool running = false;   // being resumed right now
    bool stopped = false;   // asked to stop while running; destroyed once it yields
  };
  struct CallEntry {
    Ref<Component> owner;
    std::string name;
    double due = 0;        // game time
    double interval = -1;  // below 0: once
    bool cancelled = false;
  };
  struct DelayedDestroy {
    Ref<Entity> entity;
    double due;
  };
  struct SceneListener {
    uint64_t token;
    Ref<Component> owner;
    std::function<void(const Scene&)> callback;
  };
  // The components that one pass calls, in creation order: those started, active and enabled, not
  // being destroyed, not known to lack the callback and not idle for it. A pass calls each entry
  // without looking at the component first; updateLists() keeps the list true to those states.
  struct Listed {
    Component* component;   // null: left during this frame (a hole; its order stays as the key)
    uint64_t order;
  };
  struct CallbackList {
    Component::Callback callback;
    std::vector<Listed> entries;
    bool holes = false;
    // The entry a pass is calling (-1 outside it): an entry inserted at or before it moves it on,
    // so that a pass calls a component that joined behind the caller and not one before it.
    ptrdiff_t cursor = -1;
  };
  struct PendingBuild {
    std::shared_ptr<Scene> scene;
    std::shared_ptr<SceneLoad> load;
    std::unique_ptr<SceneBuild> build;
    bool async = false;
  };

  Entity& adopt(std::unique_ptr<Entity> entity) override;
  void registerComponent(Component& component);
  void awaken(Entity& root);
  void refreshComponent(Component& component);
  void deliverDisable(Component& component);
  void runPendingStarts();
  void pausedStep(float frameSeconds);
  // The one home of the pass lists' rule: puts the component in or out of each list as its
  // states say. Called by every change of started_, live_, destroyPending_ (its own or its
  // entity's), lacking_ and idle_.
  void updateLists(Component& component);
  template <class F>
  void forEachListed(CallbackList& list, F&& callback);
  void resumeRoutines(WaitKind phase);
  void resume(RoutineEntry& entry);
  void runCalls();
  void processDestroys();
  void destroyNow(Entity& entity);
  // Moves the entity from its tag's list to that of `to` (called before the entity's tag changes).
  void retag(Entity& entity, std::string_view to);
  template <class F>
  void forEachWithTag(std::string_view tag, F&& visit) const;
  void collectTree(Entity& entity, std::vector<Entity*>& out);
  // Lists for collectTree, kept between uses (a pass over one tree can start another one).
  std::vector<Entity*> takeTreeList();
  void giveBackTreeList(std::vector<Entity*>&& list);
  void processScenes();
  PendingBuild beginBuild(int buildIndex, bool async);
  void activate(PendingBuild& pending);
  const SceneInfo* sceneInfo(int buildIndex) const;
  const SceneInfo* sceneInfo(std::string_view name) const;
  void compact();

  Time time_;
  std::unique_ptr<Random> random_;
  std::unique_ptr<Prefs> prefs_;
  std::unique_ptr<Input> input_;
  std::vector<std::unique_ptr<System>> systems_;

  std::vector<std::unique_ptr<Entity>> entities_;
  uint64_t nextEntityOrder_ = 0;            // creation order of the next adopted entity
  // The entities whose tag is not the default, per tag, in creation order: a search by tag reads
  // these few instead of every entity (a search for the default tag still reads them all).
  struct TagGroup {
    std::string tag;
    std::vector<Entity*> entities;
  };
  std::vector<TagGroup> tagGroups_;
  uint64_t nextOrder_ = 0;                  // creation order of the next registered component
  size_t componentCount_ = 0;
  CallbackList physicsSteppers_{Component::Callback::physicsStep, {}};
  CallbackList framers_{Component::Callback::frame, {}};
  CallbackList afterFramers_{Component::Callback::afterFrame, {}};
  std::vector<Ref<Component>> pendingStarts_;
  std::vector<Ref<Entity>> destroyQueue_;
  std::vector<Ref<Component>> componentDestroyQueue_;
  std::vector<DelayedDestroy> delayedDestroys_;
  std::vector<std::vector<Entity*>> spareTreeLists_;
  std::vector<Ref<Component>> componentsBeingDestroyed_;  // processDestroys' lists, kept for their room
  std::vector<Ref<Entity>> entitiesBeingDestroyed_;
  std::vector<RoutineEntry> routines_;
  RoutineId nextRoutineId_ = 1;
  std::vector<CallEntry> calls_;

  std::vector<SceneInfo> sceneInfos_;
  std::shared_ptr<Scene> activeScene_;
  std::shared_ptr<Scene> persistentScene_;
  Scene* buildingScene_ = nullptr;           // scene that new entities join while a build step runs
  std::optional<int> requestedScene_;
  std::optional<PendingBuild> asyncBuild_;
  std::vector<SceneListener> sceneListeners_;
  uint64_t nextListenerToken_ = 1;
  bool destroying_ = false;
  bool paused_ = false;
  // The creation order of the oldest entity removed since the last compact(): entities_ is in
  // creation order, so compact() reads only from there on (most removed entities are young).
  uint64_t firstRemoved_ = UINT64_MAX;
};

template <class F>
void World::forEachListed(CallbackList& list, F&& callback) {
  // Index loop: callbacks may put components in or out of the list (updateLists keeps the cursor).
  for (list.cursor = 0; list.cursor < static_cast<ptrdiff_t>(list.entries.size()); ++list.cursor) {
    if (Component* component = list.entries[static_cast<size_t>(list.cursor)].component) callback(*component);
  }
  list.cursor = -1;
  if (list.holes) {
    std::erase_if(list.entries, [](const Listed& entry) { return entry.component == nullptr; });
    list.holes = false;
  }
}

template <class T, class E>
T* World::findObjectOfType(bool includeInactive) const {
  for (const auto& owned : entities_) {
    const E& entity = *owned;
    if (entity.destroyPending() || (!includeInactive && !entity.activeInHierarchy())) continue;
    if (T* found = entity.template get<T>()) return found;
  }
  return nullptr;
}

template <class T, class E>
std::vector<T*> World::findObjectsOfType(bool includeInactive) const {
  std::vector<T*> result;
  for (const auto& owned : entities_) {
    const E& entity = *owned;
    if (entity.destroyPending() || (!includeInactive && !entity.activeInHierarchy())) continue;
    for (T* found : entity.template getAll<T>()) result.push_back(found);
  }
  return result;
}

}  // namespace engine
