#pragma once
// Registration of the prototype behaviours (Dog, PowerMeter, CombatSystem and the meter's view).
// They are not part of the game: the game's registry (registerGameTypes) leaves them out, and
// the program adds them only for a designer's scene (--scene), where Prototypes.json uses them.

/// Registers the prototype behaviour types by name. Safe to call more than once.
void registerPrototypeTypes();
