#pragma once
// The painter's current paint colour: the colour of the material drawn by the mesh renderer on
// the GameManager's `painterColor` object. The generator and the colour walls write it; tiles and
// breakable walls read it at the moment they are painted.

#include <optional>

#include "engine/core/Color.h"

class GameManager;

/// The current paint colour, or nullopt when the painter's roller or its renderer is missing.
/// Reading never gives the renderer a material copy of its own.
std::optional<qf::Color> currentPaintColor(const GameManager& gm);
/// Sets the paint colour on the roller's own material copy (so the shared material other
/// objects draw with keeps its colour). Returns false when the roller or its renderer is missing.
bool setPaintColor(GameManager& gm, const qf::Color& color);
