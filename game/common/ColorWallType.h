#pragma once
// The seven track colours. The numeric values are the ones the level designer's data and the
// palette use; random colour draws use a different order (kColorDrawOrder below), so a drawn
// index must always go through colorOfDrawIndex() and never be cast to the enum.

#include <array>
#include <cstdint>
#include <string_view>

#include "engine/core/Schema.h"

/// A track colour: colour walls, colour bursts and the painter's start colour use it.
enum class ColorWallType : std::int32_t { GREEN = 0, RED = 1, BLUE = 2, YELLOW = 3, PINK = 4, VIOLET = 5, ORANGE = 6 };

QF_ENUM_NAMES(ColorWallType, "GREEN", "RED", "BLUE", "YELLOW", "PINK", "VIOLET", "ORANGE");

/// Number of track colours.
inline constexpr int kColorWallTypeCount = 7;

/// What a colour index drawn from 0 to 6 means: draws go GREEN, YELLOW, BLUE, RED, PINK, VIOLET,
/// ORANGE, which is not the order of the enum's values.
inline constexpr std::array<ColorWallType, kColorWallTypeCount> kColorDrawOrder = {
    ColorWallType::GREEN, ColorWallType::YELLOW, ColorWallType::BLUE,  ColorWallType::RED,
    ColorWallType::PINK,  ColorWallType::VIOLET, ColorWallType::ORANGE};

/// The colour of a drawn index (0 to 6). An index outside that range is a programming error
/// (asserts): the draws that produce it are made in [0, 7).
ColorWallType colorOfDrawIndex(int drawIndex);

/// The name of a colour ("GREEN" ... "ORANGE").
std::string_view colorWallTypeName(ColorWallType type);
