#include "battle/ObjectPool.h"

#include <algorithm>

#include "battle/PooledCopy.h"
#include "engine/core/Entity.h"
#include "engine/core/World.h"

namespace kestrune {

engine::Ref<ObjectPool> ObjectPool::ins;

// ---- stores ---------------------------------------------------------------------------------

void ObjectPool::Store::push(PooledCopy& copy) {
  if (parked.size() == parked.capacity() && head > 0) {
    // Reuse the slots already taken from the front before growing.
    parked.erase(parked.begin(), parked.begin() + static_cast<std::ptrdiff_t>(head));
    head = 0;
  }
  parked.emplace_back(copy);
}

engine::Ref<PooledCopy> ObjectPool::Store::pop() {
  engine::Ref<PooledCopy> first = parked[head];
  parked[head].reset();
  head += 1;
  if (head == parked.size()) {
    parked.clear();  // keeps the capacity
    head = 0;
  }
  return first;
}

const ObjectPool::Store* ObjectPool::findStore(const engine::Template& tmpl) const {
  for (const Store& store : stores_) {
    if (store.tmpl == &tmpl) return &store;
  }
  return nullptr;
}

ObjectPool::Store* ObjectPool::storeFor(const engine::Template& tmpl) {
  if (const Store* found = findStore(tmpl)) return const_cast<Store*>(found);
  if (!isRegistered(tmpl)) return nullptr;
  // Registered after creation (or before the first take): its store is made now, once.
  Store& store = stores_.emplace_back();
  store.tmpl = &tmpl;
  store.parked.reserve(kStoreReserve);
  return &store;
}

bool ObjectPool::isRegistered(const engine::Template& tmpl) const {
  return std::find(templates.begin(), templates.end(), &tmpl) != templates.end();
}

size_t ObjectPool::parkedCount(const engine::Template& tmpl) const {
  const Store* store = findStore(tmpl);
  if (!store) return 0;
  return static_cast<size_t>(std::count_if(store->parked.begin() + static_cast<std::ptrdiff_t>(store->head),
                                           store->parked.end(), [](const engine::Ref<PooledCopy>& copy) {
                                             return copy && !copy->entity().destroyPending();
                                           }));
}

// ---- lifecycle ------------------------------------------------------------------------------

void ObjectPool::onCreate() {
  // A placed pool takes over from one made on demand; among placed pools the first one stays.
  ObjectPool* in = ins.get();
  if (!in || in->entity().world() != entity().world() || in->keptAcrossLoads_) ins = this;
  stores_.reserve(templates.size());
  for (const engine::Template* tmpl : templates) {
    if (tmpl) storeFor(*tmpl);
  }
}

void ObjectPool::onDestroy() {
  if (ins.get() == this) ins.reset();
}

ObjectPool& ObjectPool::current(engine::World& world) {
  if (ObjectPool* in = ins.get(); in && in->entity().world() == &world && !in->entity().destroyPending()) return *in;

  // Rare: after a scene load, or in another world. Placed pools win over a kept one.
  ObjectPool* found = nullptr;
  for (ObjectPool* pool : world.findObjectsOfType<ObjectPool>(true)) {
    if (pool->destroyPending() || pool->entity().destroyPending()) continue;
    if (!found || (found->keptAcrossLoads_ && !pool->keptAcrossLoads_)) found = pool;
  }
  if (!found) {
    engine::Entity& holder = world.createEntity("ObjectPool");
    world.keepAcrossLoads(holder);
    found = &holder.add<ObjectPool>();
    found->keptAcrossLoads_ = true;
    world.onSceneLoaded(*found, [pool = found](const engine::Scene&) { pool->dropCopies(); });
  }
  ins = found;
  return *found;
}

void ObjectPool::dropCopies() {
  engine::World& w = world();
  for (Store& store : stores_) {
    for (size_t i = store.head; i < store.parked.size(); ++i) {
      if (PooledCopy* copy = store.parked[i].get()) w.destroy(copy->entity());
    }
    store.parked.clear();
    store.head = 0;
  }
  // Copies reused from this pool live in the kept scene; do not let them run on in the new one.
  for (const auto& e : w.entities()) {
    if (e->destroyPending()) continue;
    if (PooledCopy* copy = e->get<PooledCopy>(); copy && copy->out && copy->pool.get() == this) w.destroy(*e);
  }
}

// ---- take and give back ---------------------------------------------------------------------

engine::Entity& ObjectPool::take(engine::World& world, const engine::Template& tmpl, const glm::vec3& position,
                                 const glm::quat& rotation) {
  return current(world).take(tmpl, position, rotation);
}

void ObjectPool::giveBack(engine::World& world, engine::Entity& copy) {
  if (PooledCopy* mark = copy.get<PooledCopy>(); mark && mark->out) {
    if (ObjectPool* pool = mark->pool.get()) {
      pool->giveBack(copy);
      return;
    }
  }
  world.destroy(copy);
}

engine::Entity& ObjectPool::take(const engine::Template& tmpl, const glm::vec3& position, const glm::quat& rotation) {
  engine::World& w = world();
  Store* store = storeFor(tmpl);
  if (!store) return w.spawn(tmpl, position, rotation);

  while (!store->empty()) {
    PooledCopy* copy = store->pop().get();
    if (!copy || copy->entity().destroyPending()) continue;  // destroyed while parked: dropped
    engine::Entity& reused = copy->entity();
    // Placed first, activated afterwards: its onEnable sees it where it is used.
    // Its own local scale was never touched while parked, so no world values need keeping.
    reused.setParent(nullptr, false);
    reused.transform().setPositionAndRotation(position, rotation);
    copy->out = true;
    reused.setActive(true);
    return reused;
  }

  engine::Entity& made = w.spawn(tmpl, position, rotation);  // active (onEnable run) from here
  PooledCopy& mark = made.add<PooledCopy>();
  mark.pool = this;
  mark.store = static_cast<size_t>(store - stores_.data());
  mark.out = true;
  return made;
}

void ObjectPool::giveBack(engine::Entity& copy) {
  PooledCopy* mark = copy.get<PooledCopy>();
  if (!mark || !mark->out || mark->pool.get() != this || copy.destroyPending()) {
    world().destroy(copy);
    return;
  }
  mark->out = false;
  stores_[mark->store].push(*mark);
  copy.setParent(&entity(), false);  // keeps its local scale for the next use
  copy.transform().setPosition(parkingPosition());
  copy.setActive(false);
}

}  // namespace kestrune
