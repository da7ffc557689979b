// A file of the lowest game layer that includes a screen: the layering test must refuse it.
#pragma once
#include "game/screens/Probe.h"
