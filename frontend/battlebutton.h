#pragma once
// Marks the menu's battle button; it carries no behaviour of its own.
#include "engine/core/Component.h"

namespace kestrune {

class battlebutton : public engine::Component {};

}  // namespace kestrune
