// A screen that includes the core below it, as it may.
#pragma once
#include "game/core/Probe.h"
