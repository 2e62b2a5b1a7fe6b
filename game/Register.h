#pragma once
// Registration of the game's behaviour types with the engine's type registry.

/// Registers every game behaviour type by name (scene files, template copies, the scene dump).
/// Safe to call more than once. The prototypes register on their own (RegisterPrototypes.h).
void registerGameTypes();
