/*
 * Starts a new wait on each enable, then hands its own object to the pool.
 */
#include "battle/unspawnAfter.h"

#include "battle/ObjectPool.h"

namespace kestrune {

void unspawnAfter::onEnable() { startRoutine(returnLater()); }

engine::Routine unspawnAfter::returnLater() {
  co_await engine::seconds(aftertime);
  ObjectPool::giveBack(world(), entity());
}

}  // namespace kestrune
