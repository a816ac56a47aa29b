#pragma once
#include "base/base.h"
#include "c/c.h"
