#pragma once
// Which axes the floating joystick publishes.

#include "engine/core/Schema.h"

enum class JoystickDirection { Horizontal = 0, Vectical = 1, Both = 2 };
QF_ENUM_NAMES(JoystickDirection, "Horizontal", "Vectical", "Both");
