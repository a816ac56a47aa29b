#pragma once
#include "base/base.h"
#include "b/b.h"
