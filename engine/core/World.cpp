/*
 * Runs the game frame by frame: step() advances the clocks, gives waiting components their first
 * frame, then runs physics steps, frame callbacks, routines, repeating calls and systems in a set
 * order, and ends with destruction, scene changes and cleanup. Callbacks may spawn, destroy, stop
 * or cancel while a pass is running, so such requests are mostly recorded as flags, queue entries
 * and holes, and compact() drops the leftovers later. A component reaches the passes through
 * refreshComponent() and runPendingStarts(), with updateLists() keeping the three callback lists
 * in line with its state. A new scene is filled while buildingScene_ points at it, its callbacks
 * held back until activate() has removed the old scene and awakens the new roots. Entities and
 * components get rising order_ numbers, and the binary searches here rely on lists sorted by them.
 */
#include "engine/core/World.h"

#include <algorithm>

#include "engine/core/Entity.h"
#include "engine/core/Template.h"
#include "engine/input/Input.h"
#include "engine/prefs/Prefs.h"
#include "engine/util/Assert.h"
#include "engine/util/Log.h"
#include "engine/util/Random.h"

namespace engine {
namespace {
// Without a limit, a slow frame would owe more physics steps, which would make the next frame
// slower still.
constexpr int kMaxFixedStepsPerFrame = 8;
constexpr int kMaxStartPasses = 16;     // first-frame calls that spawn more first-frame calls
constexpr int kMaxDestroyPasses = 16;   // onDestroy callbacks that destroy more objects
constexpr int kMaxCallsPerFrame = 10;   // catch-up of one repeating call after a long frame

// A game whose settings cannot be saved still plays: it says so once and keeps them for this run.
std::unique_ptr<Prefs> openPrefs(const std::filesystem::path& file) {
  // An empty path asks for preferences in memory, so nothing is logged as an error.
  if (file.empty()) return Prefs::inMemory();
  Result<std::unique_ptr<Prefs>> opened = Prefs::open(file);
  if (opened) return std::move(opened).value();
  log::error("prefs: " + opened.error() + "; preferences are kept in memory and will be lost when the game ends");
  return Prefs::inMemory();
}
}  // namespace

// Both scenes exist from the start, so an entity created before the first load has a scene to
// belong to. Entities in "Untitled" go when the first scene is activated, unless keepAcrossLoads()
// has moved them to the persistent scene.
World::World(const WorldOptions& options)
    : random_(std::make_unique<Random>(options.seed)),
      prefs_(openPrefs(options.prefsFile)),
      input_(std::make_unique<Input>()),
      activeScene_(std::make_shared<Scene>(-1, "Untitled")),
      persistentScene_(std::make_shared<Scene>(-1, "KeptAcrossLoads")) {}

// Tears down in dependency order: entities with their callbacks, then routines, then whatever
// entities are left, and the systems last, newest first, so a system goes before those added ahead
// of it.
World::~World() {
  destroying_ = true;
  // Every entity gets its onDisable/onDestroy while the systems still exist.
  for (int pass = 0; pass < kMaxDestroyPasses; ++pass) {
    // Gathered afresh on each pass, because an onDestroy may create entities; the pass limit ends
    // the loop if callbacks keep making more.
    std::vector<Entity*> roots;
    for (const auto& entity : entities_) {
      if (!entity->removed_ && entity->parent() == nullptr) roots.push_back(entity.get());
    }
    if (roots.empty()) break;
    // Newest roots go first. A callback for one root may already have removed another in this
    // list, hence the check of removed_ before each.
    for (auto it = roots.rbegin(); it != roots.rend(); ++it) {
      if (!(*it)->removed_) destroyNow(**it);
    }
    compact();
  }
  // Destroying a suspended coroutine runs the destructors of its locals, so this comes before the
  // remaining entities and the systems are released.
  for (RoutineEntry& entry : routines_) {
    if (entry.handle) entry.handle.destroy();
  }
  routines_.clear();
  entities_.clear();
  while (!systems_.empty()) systems_.pop_back();
}

// ---- frame loop ---------------------------------------------------------------------------

void World::step(float frameSeconds) {
  if (!(frameSeconds >= 0)) frameSeconds = 0;  // also rejects NaN
  // The tick count and wall time move on even while paused; the clocks below stand still then,
  // realTime included.
  time_.tickCount_ += 1;
  time_.wallTime_ += frameSeconds;
  if (paused_) {
    pausedStep(frameSeconds);
    return;
  }
  // A long frame, such as one after a stall, counts as kMaxFrame at most for game and unscaled
  // time. realTime still takes its full length, and timeScale affects only delta and what is
  // summed from it.
  const float unscaled = std::min(frameSeconds, Time::kMaxFrame);
  time_.clocks_.frameCount += 1;
  time_.clocks_.unscaledDelta = unscaled;
  time_.clocks_.delta = unscaled * time_.clocks_.timeScale;
  time_.clocks_.time += time_.clocks_.delta;
  time_.clocks_.unscaledTime += unscaled;
  time_.clocks_.realTime += frameSeconds;

  input_->beginFrame();
  // First frames come before the systems begin and before physics, so a component queued during
  // the last frame has had onFirstFrame before its first onPhysicsStep.
  runPendingStarts();
  // A system may be added during a frame (a facility made on its first use), so the passes over
  // them go by index: a grown list must not leave a loop reading freed storage.
  for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->beginFrame();

  // Scaled time is paid out in whole physics steps and the rest is carried over: 2.5 steps' worth
  // runs two and leaves half a step for the next frame. The 1e-9 slack lets a sum that rounding
  // left just short of a full step still count as one.
  time_.clocks_.fixedAccumulator += time_.clocks_.delta;
  for (int stepCount = 0; stepCount < kMaxFixedStepsPerFrame && time_.clocks_.fixedAccumulator >= Time::kFixedStep - 1e-9;
       ++stepCount) {
    time_.clocks_.fixedAccumulator -= Time::kFixedStep;
    time_.inFixedStep_ = true;
    forEachListed(physicsSteppers_, [](Component& c) { c.onPhysicsStep(); });
    for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->fixedStep(Time::kFixedStep);
    time_.inFixedStep_ = false;
    // What a physics step spawned gets its first frame before the next step, and before this
    // frame's onFrame pass.
    runPendingStarts();
  }
  // With 10.5 steps' worth waiting, eight run, 2.5 remain and are dropped. With 8.5, the half step
  // left is below the limit and is kept.
  if (time_.clocks_.fixedAccumulator > Time::kFixedStep) time_.clocks_.fixedAccumulator = 0;  // cut, never spiral

  forEachListed(framers_, [](Component& c) { c.onFrame(); });
  resumeRoutines(WaitKind::gameTime);
  runCalls();
  for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->frame(time_.clocks_.delta);
  for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->animate(time_.clocks_.delta);
  forEachListed(afterFramers_, [](Component& c) { c.onAfterFrame(); });
  for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->render();
  // After rendering but ahead of processDestroys(), so anything these routines destroy still goes
  // in this frame.
  resumeRoutines(WaitKind::endOfFrame);
  // Destroying and leaving a scene merely mark entities as removed; compact() comes after both and
  // frees them together, so pointers held inside those two steps do not go stale halfway.
  processDestroys();
  processScenes();
  compact();
  for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->endFrame();
}

// Input, first frames, destruction and scene loading go on, but components and systems take part
// only if they run while paused. Physics steps, routines, repeating calls and animate are left
// out. Game time stands still, so a delayed destroy does not come due here, while a plain one is
// still carried out.
void World::pausedStep(float) {
  time_.clocks_.delta = 0;
  time_.clocks_.unscaledDelta = 0;
  input_->beginFrame();
  runPendingStarts();
  auto pauseProof = [](Component& c) { return c.runsWhilePaused; };
  for (auto& system : systems_) {
    if (system->runsWhilePaused()) system->beginFrame();
  }
  forEachListed(framers_, [&](Component& c) {
    if (pauseProof(c)) c.onFrame();
  });
  for (auto& system : systems_) {
    if (system->runsWhilePaused()) system->frame(0);
  }
  forEachListed(afterFramers_, [&](Component& c) {
    if (pauseProof(c)) c.onAfterFrame();
  });
  for (auto& system : systems_) {
    if (system->runsWhilePaused()) system->render();
  }
  processDestroys();
  processScenes();
  compact();
  for (auto& system : systems_) {
    if (system->runsWhilePaused()) system->endFrame();
  }
}

// Works in batches: an onFirstFrame that spawns more components fills pendingStarts_ again, and
// the next pass takes those. Whatever is left at the pass limit stays queued for the next call.
void World::runPendingStarts() {
  std::vector<Ref<Component>> waiting;  // paused: the first frames of the game's own components
  for (int pass = 0; pass < kMaxStartPasses && !pendingStarts_.empty(); ++pass) {
    std::vector<Ref<Component>> batch;
    batch.swap(pendingStarts_);
    for (const Ref<Component>& ref : batch) {
      Component* component = ref.get();
      if (!component) continue;
      if (paused_ && !component->runsWhilePaused) {
        // Its first frame waits for the game's next frame, in the order it was queued.
        waiting.push_back(ref);
        continue;
      }
      // Cleared before the checks, so a component that was disabled while it waited can be queued
      // again when it is next enabled.
      component->startQueued_ = false;
      if (component->started_ || !component->receivesCallbacks()) continue;  // requeued on its next onEnable
      // started_ has to be set first, since updateLists() lists nothing that has not started. The
      // component is thus in its passes before onFirstFrame runs, and if that callback disables
      // it, it is taken out again.
      component->started_ = true;
      updateLists(*component);
      component->onFirstFrame();
    }
  }
  // Put in front of anything queued meanwhile to keep the original order. startQueued_ is still
  // set on these, which stops refreshComponent() from queuing them twice.
  if (!waiting.empty()) pendingStarts_.insert(pendingStarts_.begin(), waiting.begin(), waiting.end());
}

// ---- systems ------------------------------------------------------------------------------

System& World::addSystem(std::unique_ptr<System> system) {
  KESTRUNE_ASSERT(system && &system->world() == this, "a system belongs to the world it is added to");
  // Systems run in the order they are added. The vector holds pointers, so the reference returned
  // here stays valid when the vector grows.
  systems_.push_back(std::move(system));
  return *systems_.back();
}

// ---- entities and components --------------------------------------------------------------

Entity& World::adopt(std::unique_ptr<Entity> entity) {
  // Numbers rise with position, so entities_ is sorted by order_. The binary search in compact()
  // depends on that, and so does the creation order of tag queries.
  entity->order_ = nextEntityOrder_++;
  entities_.push_back(std::move(entity));
  return *entities_.back();
}

// During a scene build the entity belongs to the new scene and is marked as building, which makes
// refreshComponent() hold its callbacks back until activate() awakens it. Otherwise it joins the
// active scene ready for use.
Entity& World::createEntity(std::string name) {
  auto entity = std::make_unique<Entity>(*this, this, std::move(name));
  entity->scene_ = buildingScene_ ? buildingScene_ : activeScene_.get();
  entity->building_ = buildingScene_ != nullptr;
  return adopt(std::move(entity));
}

// The entity counts as building while the template fills it in, so no onCreate or onEnable runs
// before it has its parent and its place. The position and rotation are world values, which is why
// they are set after the parent.
Entity& World::spawn(const Template& tmpl, const glm::vec3& position, const glm::quat& rotation, Entity* parent) {
  auto entity = std::make_unique<Entity>(*this, this, tmpl.name());
  entity->scene_ = buildingScene_ ? buildingScene_ : activeScene_.get();
  entity->building_ = true;
  entity->template_ = &tmpl;
  Entity& root = adopt(std::move(entity));
  tmpl.build(root);
  if (parent) root.setParent(parent, false);
  root.transform().setPositionAndRotation(position, rotation);
  // In a scene build, awakening is left to activate(). The exception is a parent that is already
  // awake: activate() collects just the roots still building, so it would not reach this child.
  if (!buildingScene_ || (parent && !parent->building_)) awaken(root);
  return root;
}

void World::registerComponent(Component& component) {
  // The passes take it when it starts (runPendingStarts), in this order.
  component.order_ = nextOrder_++;
  componentCount_ += 1;
}

// Brings the component's place in each of the three lists in line with its state. Nothing happens
// where the two already agree, so it can be called after any change of a flag it reads.
void World::updateLists(Component& component) {
  const bool callable = component.started_ && component.receivesCallbacks();
  for (CallbackList* list : {&physicsSteppers_, &framers_, &afterFramers_}) {
    const uint16_t bit = Component::bit(list->callback);
    // A bit set in either lacking_ or idle_ is enough to keep the component out of that callback's
    // pass.
    const bool wanted = callable && ((component.lacking_ | component.idle_) & bit) == 0;
    if (wanted == ((component.listed_ & bit) != 0)) continue;
    std::vector<Listed>& entries = list->entries;
    // Entries are sorted by component order, and a hole keeps its order number, so the search
    // works across holes as well.
    auto at = std::lower_bound(entries.begin(), entries.end(), component.order_,
                               [](const Listed& entry, uint64_t order) { return entry.order < order; });
    if (!wanted) {
      KESTRUNE_ASSERT(at != entries.end() && at->component == &component, "a listed component is in its list");
      // A hole, so that a running pass keeps its place; the pass or compact() drops it.
      at->component = nullptr;
      list->holes = true;
      component.listed_ = static_cast<uint16_t>(component.listed_ & ~bit);
      continue;
    }
    if (at != entries.end() && at->order == component.order_) {
      at->component = &component;  // back into the hole it left earlier in this frame
    } else {
      const ptrdiff_t index = at - entries.begin();
      entries.insert(at, Listed{&component, component.order_});
      // Keeps the cursor on the same component. With the cursor at 3, inserting at 2 or 3 moves
      // that component to 4, and without this step the pass would meet it a second time; inserting
      // at 4 or later shifts nothing behind it.
      if (index <= list->cursor) ++list->cursor;
    }
    component.listed_ = static_cast<uint16_t>(component.listed_ | bit);
  }
}

// Lists a parent before its children, and each child's subtree before the next child.
void World::collectTree(Entity& entity, std::vector<Entity*>& out) {
  out.push_back(&entity);
  for (size_t i = 0; i < entity.children_.size(); ++i) collectTree(*entity.children_[i], out);
}

// Hands out a used vector to save an allocation. Taking it out of the pool gives nested calls,
// such as a spawn inside a callback, a list of their own.
std::vector<Entity*> World::takeTreeList() {
  if (spareTreeLists_.empty()) return {};
  std::vector<Entity*> list = std::move(spareTreeLists_.back());
  spareTreeLists_.pop_back();
  return list;
}

void World::giveBackTreeList(std::vector<Entity*>&& list) {
  list.clear();
  spareTreeLists_.push_back(std::move(list));
}

void World::awaken(Entity& root) {
  std::vector<Entity*> tree = takeTreeList();
  collectTree(root, tree);
  // The marks come off the whole tree before the first callback, so an onCreate can already find
  // the other entities of its tree by tag or name.
  for (Entity* entity : tree) entity->building_ = false;
  for (Entity* entity : tree) {
    if (!entity->activeInHierarchy_ || entity->removed_) continue;
    // Goes by index and reads the size each time, since a callback may add components to this
    // entity.
    for (size_t i = 0; i < entity->components_.size(); ++i) refreshComponent(*entity->components_[i]);
  }
  giveBackTreeList(std::move(tree));
}

// Moves a component towards the state its flags ask for: onCreate once, then onEnable or onDisable
// when the wanted state differs from live_. A component switched off on an active entity still
// gets onCreate, but no onEnable until it is enabled.
void World::refreshComponent(Component& component) {
  Entity& entity = *component.entity_;
  if (entity.building_ || entity.removed_) return;
  if (!component.created_) {
    // Only activation (spawn, scene load, add, setActive) creates; a setEnabled before a
    // component's own turn just records the flag.
    if (!entity.activeInHierarchy_ || component.destroyPending_) return;
    // Set before the callback, so a refresh that comes from within onCreate does not create it
    // again.
    component.created_ = true;
    component.onCreate();
  }
  const bool wanted = entity.activeInHierarchy_ && component.enabled_;
  if (wanted && !component.live_) {
    if (component.destroyPending_ || entity.destroyPending_) return;
    component.live_ = true;
    updateLists(component);
    component.onEnable();
    // onEnable may have switched the component off again, so live_ is read anew. One that has
    // already started is not queued, which makes onFirstFrame a single event however often it is
    // disabled and enabled.
    if (component.live_ && !component.started_ && !component.startQueued_) {
      component.startQueued_ = true;
      pendingStarts_.emplace_back(component);
    }
  } else if (!wanted && component.live_) {
    deliverDisable(component);
  }
}

// live_ is cleared first, so a refresh from within onDisable finds nothing left to switch off. The
// component's routines are stopped before it hears of it.
void World::deliverDisable(Component& component) {
  component.live_ = false;
  updateLists(component);
  stopRoutinesOf(component);
  component.onDisable();
}

void World::destroy(Entity& entity, double delay) {
  if (entity.world_ != this || entity.destroyPending_) return;
  // Only noted for now: the entity keeps running until game time reaches the due time. With the
  // clock at 10 and a delay of 2.5, it goes at the end of the first frame whose time is at least
  // 12.5.
  if (delay > 0) {
    delayedDestroys_.push_back({Ref<Entity>(entity), time_.clocks_.time + delay});
    return;
  }
  // The whole subtree stops receiving callbacks now; it is removed at the end of the frame.
  std::vector<Entity*> tree = takeTreeList();
  collectTree(entity, tree);
  for (Entity* e : tree) e->destroyPending_ = true;
  for (Entity* e : tree) {
    for (const auto& component : e->components_) updateLists(*component);
  }
  giveBackTreeList(std::move(tree));
  destroyQueue_.emplace_back(entity);
}

void World::destroy(Component& component) {
  if (component.destroyPending_ || component.entity_->world_ != this) return;
  component.destroyPending_ = true;
  // It leaves the passes at once, but onDisable, onDestroy and deletion wait for
  // processDestroys().
  updateLists(component);
  componentDestroyQueue_.emplace_back(component);
}

// Moves the whole tree from its root, because activate() picks roots by scene and destroys each
// with everything below it; moving just a child would not save it.
void World::keepAcrossLoads(Entity& entity) {
  std::vector<Entity*> tree;
  collectTree(entity.root(), tree);
  for (Entity* e : tree) e->scene_ = persistentScene_.get();
}

void World::processDestroys() {
  // Due entries join the queue handled below and so go in this same frame. Entries whose entity no
  // longer exists are dropped.
  for (auto it = delayedDestroys_.begin(); it != delayedDestroys_.end();) {
    if (!it->entity) {
      it = delayedDestroys_.erase(it);
    } else if (time_.clocks_.time >= it->due) {
      destroy(*it->entity);
      it = delayedDestroys_.erase(it);
    } else {
      ++it;
    }
  }
  for (int pass = 0; pass < kMaxDestroyPasses && (!destroyQueue_.empty() || !componentDestroyQueue_.empty()); ++pass) {
    // Taken out of the queue, which may grow while they go; the lists keep their room for the
    // next frame's destroys.
    std::vector<Ref<Component>> components;
    components.swap(componentsBeingDestroyed_);
    components.swap(componentDestroyQueue_);
    // Components go before entities. One whose entity is also queued is taken out of its owner
    // here, so destroyNow() neither calls it again nor subtracts it from componentCount_ a second
    // time.
    for (const Ref<Component>& ref : components) {
      Component* component = ref.get();
      if (!component || component->entity_->removed_) continue;
      if (component->live_) deliverDisable(*component);
      // A component that never had onCreate gets no onDestroy either.
      if (component->created_) component->onDestroy();
      cancelCalls(*component, {});
      componentCount_ -= 1;
      Entity& owner = *component->entity_;
      owner.wantedStale_ = true;
      auto& owned = owner.components_;
      auto found = std::find_if(owned.begin(), owned.end(), [&](const auto& p) { return p.get() == component; });
      // Deletes it; Refs to it read as unset from here. The pass lists let it go when it was
      // destroyed.
      if (found != owned.end()) owned.erase(found);
    }
    components.clear();
    componentsBeingDestroyed_.swap(components);
    std::vector<Ref<Entity>> entities;
    entities.swap(entitiesBeingDestroyed_);
    entities.swap(destroyQueue_);
    for (const Ref<Entity>& ref : entities) {
      if (Entity* entity = ref.get(); entity && !entity->removed_) destroyNow(*entity);
    }
    entities.clear();
    entitiesBeingDestroyed_.swap(entities);
  }
}

// Runs the callbacks of a whole subtree and marks it removed; compact() frees the memory later.
// Every onDisable in the tree comes before the first onDestroy, so nothing below is still live
// when its neighbours are torn down.
void World::destroyNow(Entity& entity) {
  std::vector<Entity*> tree = takeTreeList();
  collectTree(entity, tree);
  for (Entity* e : tree) e->destroyPending_ = true;
  for (Entity* e : tree) {
    for (const auto& component : e->components_) updateLists(*component);
  }
  for (Entity* e : tree) {
    for (size_t i = 0; i < e->components_.size(); ++i) {
      if (e->components_[i]->live_) deliverDisable(*e->components_[i]);
    }
  }
  for (Entity* e : tree) {
    for (size_t i = 0; i < e->components_.size(); ++i) {
      Component& component = *e->components_[i];
      if (component.created_) {
        component.created_ = false;  // once only, even if destroyed twice in one pass
        component.onDestroy();
      }
    }
  }
  // Only the top of the subtree is unlinked. The surviving parent must not keep a pointer to an
  // entity that compact() will free, while the links inside the subtree go away along with it.
  if (Entity* parent = entity.parent_) {
    auto& siblings = parent->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), &entity), siblings.end());
    entity.parent_ = nullptr;
  }
  for (Entity* e : tree) {
    // Tag groups hold bare pointers, so the entity has to leave its group before it is freed.
    if (e->tag_ != Entity::kUntagged) retag(*e, Entity::kUntagged);
    e->removed_ = true;
    firstRemoved_ = std::min(firstRemoved_, e->order_);
    for (const auto& component : e->components_) cancelCalls(*component, {});
    componentCount_ -= e->components_.size();
  }
  giveBackTreeList(std::move(tree));
}

// Moves the entity between tag groups without touching tag_, which must still hold the old tag on
// entry, since that is how the old group is found. Untagged entities have no group.
void World::retag(Entity& entity, std::string_view to) {
  auto byOrder = [](const Entity* listed, uint64_t order) { return listed->order_ < order; };
  for (TagGroup& group : tagGroups_) {
    if (group.tag == entity.tag_) {
      auto at = std::lower_bound(group.entities.begin(), group.entities.end(), entity.order_, byOrder);
      KESTRUNE_ASSERT(at != group.entities.end() && *at == &entity, "a tagged entity is in its tag's list");
      group.entities.erase(at);
    }
  }
  if (to == Entity::kUntagged) return;
  auto group = std::find_if(tagGroups_.begin(), tagGroups_.end(), [&](const TagGroup& g) { return g.tag == to; });
  if (group == tagGroups_.end()) group = tagGroups_.insert(tagGroups_.end(), TagGroup{std::string(to), {}});
  // Inserted by creation order rather than at the end, so tag queries do not depend on when a tag
  // was given.
  group->entities.insert(std::lower_bound(group->entities.begin(), group->entities.end(), entity.order_, byOrder), &entity);
}

template <class F>
void World::forEachWithTag(std::string_view tag, F&& visit) const {
  // Group membership alone is not enough: inactive entities, those about to be destroyed and those
  // still being built stay in their group but are hidden from queries.
  auto found = [&](Entity& entity) {
    return entity.tag_ == tag && entity.activeInHierarchy_ && !entity.destroyPending_ && !entity.building_;
  };
  // With no group to go through, this one walks the full entity list. In both branches a visitor
  // that returns false ends the search.
  if (tag == Entity::kUntagged) {
    for (const auto& entity : entities_) {
      if (found(*entity) && !visit(*entity)) return;
    }
    return;
  }
  for (const TagGroup& group : tagGroups_) {
    if (group.tag != tag) continue;
    for (Entity* entity : group.entities) {
      if (found(*entity) && !visit(*entity)) return;
    }
  }
}

// Gives the oldest match, because the visit goes in creation order and stops at the first.
Entity* World::findWithTag(std::string_view tag) const {
  Entity* first = nullptr;
  forEachWithTag(tag, [&](Entity& entity) {
    first = &entity;
    return false;
  });
  return first;
}

std::vector<Entity*> World::findAllWithTag(std::string_view tag) const {
  std::vector<Entity*> result;
  findAllWithTag(tag, result);
  return result;
}

// Replaces the contents of out and keeps its capacity, so a caller that asks every frame can reuse
// one vector.
void World::findAllWithTag(std::string_view tag, std::vector<Entity*>& out) const {
  out.clear();
  forEachWithTag(tag, [&](Entity& entity) {
    out.push_back(&entity);
    return true;
  });
}

size_t World::countWithTag(std::string_view tag) const {
  size_t count = 0;
  forEachWithTag(tag, [&](Entity&) {
    ++count;
    return true;
  });
  return count;
}

Entity* World::findByName(std::string_view name) const {
  for (const auto& entity : entities_) {
    if (entity->name_ == name && entity->activeInHierarchy_ && !entity->destroyPending_ && !entity->building_) {
      return entity.get();
    }
  }
  return nullptr;
}

// Counts registered components until they are destroyed, including disabled ones and those not yet
// created.
size_t World::liveComponentCount() const { return componentCount_; }

// ---- routines -----------------------------------------------------------------------------

RoutineId World::startRoutine(Component& owner, Routine routine) {
  // The coroutine runs at once up to its first wait, so its opening part is done before the caller
  // gets the id, and it may even have finished. An empty routine gives 0.
  Routine::Handle handle = routine.release();
  if (!handle) return 0;
  handle.promise().world = this;
  const RoutineId id = nextRoutineId_++;
  routines_.push_back({Ref<Component>(owner), handle, id});
  resume(routines_.back());
  return id;
}

void World::resume(RoutineEntry& entryRef) {
  // The routine may start routines (reallocating routines_), so find the entry again afterwards.
  const RoutineId id = entryRef.id;
  Routine::Handle handle = entryRef.handle;
  // While this is set, stopping the routine sets just its stopped flag: destroying a coroutine
  // that is executing is undefined behaviour. The frame is destroyed below, once control is back.
  entryRef.running = true;
  handle.resume();
  auto it = std::find_if(routines_.begin(), routines_.end(), [&](const RoutineEntry& e) { return e.id == id; });
  KESTRUNE_ASSERT(it != routines_.end(), "a running routine keeps its entry until it returns");
  it->running = false;
  if (handle.done() || it->stopped) {
    handle.destroy();
    // An empty handle marks a finished entry. It stays in place, so indexes held by a running
    // resumeRoutines() remain right, and compact() erases it.
    it->handle = {};
  }
}

// The gameTime phase serves three kinds of wait: game time, real time and next frame. The
// endOfFrame phase serves its own kind alone.
void World::resumeRoutines(WaitKind phase) {
  const int64_t frame = time_.clocks_.frameCount;
  for (size_t i = 0; i < routines_.size(); ++i) {
    RoutineEntry& entry = routines_[i];
    if (!entry.handle || entry.running) continue;
    Component* owner = entry.owner.get();
    // An owner that is gone or may not receive callbacks ends its routine here instead of
    // suspending it for later.
    if (!owner || !owner->receivesCallbacks()) {
      entry.handle.destroy();
      entry.handle = {};
      continue;
    }
    const Routine::promise_type& promise = entry.handle.promise();
    bool due = false;
    if (phase == WaitKind::endOfFrame) {
      due = promise.wait == WaitKind::endOfFrame;
    } else if (promise.frame < frame) {
      switch (promise.wait) {
        case WaitKind::gameTime: due = time_.clocks_.time >= promise.until; break;
        case WaitKind::realTime: due = time_.clocks_.realTime >= promise.until; break;
        case WaitKind::nextFrame: due = true; break;
        default: break;
      }
    }
    if (due) resume(routines_[i]);
  }
}

void World::stopRoutine(RoutineId id) {
  for (RoutineEntry& entry : routines_) {
    if (entry.id != id || !entry.handle) continue;
    if (entry.running) {
      entry.stopped = true;
    } else {
      entry.handle.destroy();
      entry.handle = {};
    }
  }
}

void World::stopRoutinesOf(const Component& owner) {
  for (RoutineEntry& entry : routines_) {
    if (!entry.handle || entry.owner.get() != &owner) continue;
    if (entry.running) {
      entry.stopped = true;
    } else {
      entry.handle.destroy();
      entry.handle = {};
    }
  }
}

// ---- repeating calls ----------------------------------------------------------------------

void World::scheduleCall(Component& owner, std::string name, double delay, double interval) {
  // A negative delay counts as none. A negative interval means a single call, as runCalls() shows.
  calls_.push_back({Ref<Component>(owner), std::move(name), time_.clocks_.time + std::max(0.0, delay), interval});
}

void World::cancelCalls(const Component& owner, std::string_view name) {
  for (CallEntry& call : calls_) {
    // Flagged rather than erased, because runCalls() may be going through calls_ by index at this
    // moment. An empty name cancels all of the owner's calls.
    if (call.owner.get() == &owner && (name.empty() || call.name == name)) call.cancelled = true;
  }
}

bool World::hasCall(const Component& owner, std::string_view name) const {
  return std::any_of(calls_.begin(), calls_.end(), [&](const CallEntry& call) {
    return !call.cancelled && call.owner.get() == &owner && call.name == name;
  });
}

void World::runCalls() {
  const size_t existing = calls_.size();  // calls scheduled during this pass wait for the next frame
  for (size_t i = 0; i < existing; ++i) {
    // Catches up on missed calls: due at 5.0 with an interval of 0.5 and the clock at 6.2, it
    // fires for 5.0, 5.5 and 6.0 and is next due at 6.5. What exceeds the limit stays due for the
    // next frame.
    for (int fired = 0; fired < kMaxCallsPerFrame; ++fired) {
      CallEntry& call = calls_[i];
      Component* owner = call.owner.get();
      if (call.cancelled || !owner || owner->destroyPending_ || owner->entity_->destroyPending_) {
        call.cancelled = true;
        break;
      }
      if (call.due > time_.clocks_.time) break;
      if (call.interval < 0) {
        // Flagged before the call is made, so inside it hasCall() no longer reports this entry,
        // and the operation can schedule itself anew.
        call.cancelled = true;
      } else {
        // Counted from the due time, not from now, so frame lengths do not make the rhythm drift.
        // The minimum makes an interval of 0 still move forward.
        call.due += std::max(call.interval, 1e-6);
      }
      const std::string name = call.name;  // the call may schedule more calls and move calls_
      if (!owner->callByName(name)) {
        log::warn("no operation named \"" + name + "\" to call on " + owner->entity().name());
        calls_[i].cancelled = true;
        break;
      }
    }
  }
}

// ---- scenes -------------------------------------------------------------------------------

void World::registerScene(SceneInfo info) {
  KESTRUNE_ASSERT(info.build, "a scene needs a builder");
  for (SceneInfo& existing : sceneInfos_) {
    // A second registration with the same build index replaces the first; names are not compared.
    if (existing.buildIndex == info.buildIndex) {
      existing = std::move(info);
      return;
    }
  }
  sceneInfos_.push_back(std::move(info));
}

bool World::hasScene(int buildIndex) const { return sceneInfo(buildIndex) != nullptr; }

// The pointer leads into sceneInfos_, so registering another scene may invalidate it.
const SceneInfo* World::sceneInfo(int buildIndex) const {
  for (const SceneInfo& info : sceneInfos_) {
    if (info.buildIndex == buildIndex) return &info;
  }
  return nullptr;
}

const SceneInfo* World::sceneInfo(std::string_view name) const {
  for (const SceneInfo& info : sceneInfos_) {
    if (info.name == name) return &info;
  }
  return nullptr;
}

void World::loadScene(int buildIndex) {
  if (!sceneInfo(buildIndex)) {
    log::warn("no scene with build index " + std::to_string(buildIndex));
    return;
  }
  // Just a request, carried out by processScenes() at the end of the frame. If several are made in
  // one frame, the last valid one wins.
  requestedScene_ = buildIndex;
}

void World::loadScene(std::string_view name) {
  const SceneInfo* info = sceneInfo(name);
  if (!info) {
    log::warn("no scene named \"" + std::string(name) + "\"");
    return;
  }
  requestedScene_ = info->buildIndex;
}

std::shared_ptr<const SceneLoad> World::loadSceneAsync(int buildIndex) {
  if (!sceneInfo(buildIndex)) {
    log::warn("no scene with build index " + std::to_string(buildIndex));
    // The caller gets a load object even for an unknown index, but no build stands behind it, so
    // activate() does not mark it done.
    auto failed = std::make_shared<SceneLoad>();
    failed->buildIndex_ = buildIndex;
    return failed;
  }
  if (asyncBuild_) {
    // One background load at a time; a new request replaces the one in progress.
    for (const auto& entity : entities_) {
      // What the abandoned build has already made is recognised by its scene and goes with it.
      if (entity->scene_ == asyncBuild_->scene.get() && !entity->removed_ && entity->parent() == nullptr) {
        destroyNow(*entity);
      }
    }
    asyncBuild_.reset();
  }
  asyncBuild_ = beginBuild(buildIndex, true);
  return asyncBuild_->load;
}

void World::loadSceneNow(int buildIndex) {
  if (!sceneInfo(buildIndex)) {
    log::warn("no scene with build index " + std::to_string(buildIndex));
    return;
  }
  // Drops a request made earlier, which would otherwise replace this scene at the end of the
  // frame. The old scene's entities are freed by compact() before this returns, so a caller must
  // not use pointers to them afterwards.
  requestedScene_.reset();
  PendingBuild pending = beginBuild(buildIndex, false);
  activate(pending);
  compact();
}

uint64_t World::onSceneLoaded(Component& owner, std::function<void(const Scene&)> callback) {
  const uint64_t token = nextListenerToken_++;
  sceneListeners_.push_back({token, Ref<Component>(owner), std::move(callback)});
  return token;
}

void World::removeSceneLoaded(uint64_t token) {
  // An unknown or already removed token changes nothing.
  std::erase_if(sceneListeners_, [&](const SceneListener& l) { return l.token == token; });
}

// The scene's builder runs right away and records its steps; the steps themselves run later, in
// activate() for a synchronous load or one per frame in processScenes(). The build index must be
// registered, since the lookup is not checked here.
World::PendingBuild World::beginBuild(int buildIndex, bool async) {
  const SceneInfo& info = *sceneInfo(buildIndex);
  PendingBuild pending;
  pending.scene = std::make_shared<Scene>(info.buildIndex, info.name);
  pending.load = std::make_shared<SceneLoad>();
  pending.load->buildIndex_ = buildIndex;
  pending.build = std::make_unique<SceneBuild>(*this);
  pending.async = async;
  Scene* previous = buildingScene_;
  buildingScene_ = pending.scene.get();
  info.build(*pending.build);
  // Puts back the previous value rather than null, so a build begun inside another leaves the
  // outer one as it was.
  buildingScene_ = previous;
  pending.load->total_ = pending.build->steps_.size();
  return pending;
}

void World::processScenes() {
  // A requested load goes first and the background build gets no step in that frame. It is not
  // cancelled: it carries on in later frames and takes over when it is complete.
  if (requestedScene_) {
    const int index = *requestedScene_;
    requestedScene_.reset();
    PendingBuild pending = beginBuild(index, false);
    activate(pending);
    return;
  }
  if (!asyncBuild_) return;
  PendingBuild& pending = *asyncBuild_;
  // One step per frame spreads the work out. Five steps requested during frame 10 run at the end
  // of frames 10 to 14, and the scene is activated in 14; a build without steps is activated at
  // the first visit.
  if (pending.load->next_ < pending.load->total_) {
    buildingScene_ = pending.scene.get();
    pending.build->steps_[pending.load->next_](*this);
    buildingScene_ = nullptr;
    pending.load->next_ += 1;
  }
  if (pending.load->next_ >= pending.load->total_) {
    // Taken out of asyncBuild_ before activation, so a callback that starts another background
    // load does not disturb this one.
    PendingBuild done = std::move(pending);
    asyncBuild_.reset();
    activate(done);
  }
}

void World::activate(PendingBuild& pending) {
  // Leave the old scene: its entities go, with their callbacks, except those kept across loads.
  Scene* old = activeScene_.get();
  // Repeated because an onDestroy may create entities, which still join the old scene as long as
  // activeScene_ points to it.
  for (int pass = 0; pass < kMaxDestroyPasses; ++pass) {
    std::vector<Entity*> roots;
    for (const auto& entity : entities_) {
      if (entity->scene_ == old && !entity->removed_ && entity->parent() == nullptr) roots.push_back(entity.get());
    }
    if (roots.empty()) break;
    for (Entity* root : roots) {
      if (!root->removed_) destroyNow(*root);
    }
  }
  std::erase_if(delayedDestroys_, [](const DelayedDestroy& d) { return !d.entity || d.entity->removed_; });
  for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->betweenScenes();

  // A synchronous load runs its steps now, after the old scene is gone.
  if (!pending.async) {
    buildingScene_ = pending.scene.get();
    for (auto& stepWork : pending.build->steps_) stepWork(*this);
    buildingScene_ = nullptr;
    pending.load->next_ = pending.load->total_;
  }

  // Switched before anything awakens, so entities created in the new scene's first callbacks
  // belong to it and not to the old one.
  activeScene_ = pending.scene;
  // Collected first and awakened afterwards, since callbacks may add to entities_ during the loop.
  // building_ leaves out those already awake.
  std::vector<Entity*> roots;
  for (const auto& entity : entities_) {
    if (entity->scene_ == activeScene_.get() && entity->building_ && entity->parent() == nullptr) {
      roots.push_back(entity.get());
    }
  }
  for (Entity* root : roots) {
    if (!root->removed_) awaken(*root);
  }
  pending.load->done_ = true;

  std::erase_if(sceneListeners_, [](const SceneListener& l) { return !l.owner; });
  // Works on a copy, because a callback may add or remove listeners. One added now waits for the
  // next load, and one removed during the round is still called if its owner exists. The owner is
  // checked again for each, as an earlier callback may have destroyed it.
  const std::vector<SceneListener> listeners = sceneListeners_;
  for (const SceneListener& listener : listeners) {
    if (listener.owner) listener.callback(*activeScene_);
  }
}

// Erases what earlier steps just marked. It moves elements and frees entities, so indexes and
// pointers into these lists do not hold across a call.
void World::compact() {
  if (firstRemoved_ != UINT64_MAX) {
    // Everything before the lowest removed order number is untouched, so the search skips it: if
    // 990 is the first one removed, the entities numbered below it are not visited. UINT64_MAX
    // stands for nothing removed.
    auto from = std::lower_bound(entities_.begin(), entities_.end(), firstRemoved_,
                                 [](const auto& entity, uint64_t order) { return entity->order_ < order; });
    entities_.erase(std::remove_if(from, entities_.end(), [](const auto& e) { return e->removed_; }), entities_.end());
    firstRemoved_ = UINT64_MAX;
  }
  for (CallbackList* list : {&physicsSteppers_, &framers_, &afterFramers_}) {
    if (!list->holes) continue;
    std::erase_if(list->entries, [](const Listed& entry) { return entry.component == nullptr; });
    list->holes = false;
  }
  // A running routine still has its handle and so keeps its entry, which resume() counts on when
  // it looks the entry up again.
  std::erase_if(routines_, [](const RoutineEntry& e) { return !e.handle; });
  std::erase_if(calls_, [](const CallEntry& c) { return c.cancelled; });
}

}  // namespace engine
