#pragma once
// Declarations of the navigation components, for headers that only hold pointers, references or
// Refs to them (see engine/core/fwd.h).

namespace engine {

class NavAgent;
class NavigationSystem;

}  // namespace engine
