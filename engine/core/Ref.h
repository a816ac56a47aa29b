#pragma once
// Weak, generation-checked reference to an entity or component.
//
// A Ref to a destroyed object reads as unset everywhere: `if (ref)`, `ref.get()` and `ref == nullptr`
// all agree, so "a reference to a destroyed object counts as unset" holds by construction rather
// than by each call site remembering to check.
#include <cstddef>
#include <type_traits>

#include "engine/core/Object.h"

namespace engine {

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* object) { reset(object); }
  Ref(T& object) { reset(&object); }
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& other) {
    reset(other.get());
  }

  T* get() const {
    if (slot_ == nullptr || slot_->generation != generation_) return nullptr;
    return static_cast<T*>(target_);
  }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }

  void reset(T* object = nullptr) {
    if (object == nullptr) {
      slot_ = nullptr;
      generation_ = 0;
      target_ = nullptr;
      return;
    }
    const Object* base = object;
    slot_ = base->slot();
    generation_ = base->generation();
    target_ = object;
  }

  // True when this Ref was set to some object at all, even one that is gone now.
  bool wasSet() const { return slot_ != nullptr; }

  template <class U>
  bool operator==(const Ref<U>& other) const {
    return static_cast<const void*>(get()) == static_cast<const void*>(other.get());
  }
  bool operator==(const T* other) const { return get() == other; }
  bool operator==(std::nullptr_t) const { return get() == nullptr; }

 private:
  ObjectSlot* slot_ = nullptr;
  uint32_t generation_ = 0;
  T* target_ = nullptr;
};

}  // namespace engine
