#pragma once
// The mark the object pool leaves on every copy it makes of a registered template.
//
// Keeping "which pool, which template, is it out" on the copy itself lets take and return find
// everything in constant time without a per-copy map node, so neither allocates once the
// template's store holds copies.
#include <cstddef>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace kestrune {

class ObjectPool;

class PooledCopy : public engine::Component {
 public:
  engine::Ref<ObjectPool> pool;  // the pool that made this copy
  size_t store = 0;              // index of its template's store in that pool
  bool out = false;              // taken and not returned since: the record of copies that are out
};

}  // namespace kestrune
