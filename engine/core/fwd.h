#pragma once
// Declarations of the engine core's types, for headers that only hold pointers, references or
// Refs to them: including this instead of the full headers keeps a change to one of those from
// rebuilding every file that merely mentions an entity. The other modules have a fwd.h each.
#include <cstdint>

namespace engine {

class Object;
class Entity;
class Component;
class Transform;
class Template;
class World;
class Scene;
class System;
class Time;
class Routine;
class Collider;
struct Contact;
template <class T>
class Ref;
using RoutineId = uint64_t;
// The process services a World hands out.
class Input;
class Prefs;
class Random;

}  // namespace engine
