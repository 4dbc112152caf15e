// The title screen's state: where the three words slide to next, which colouring flashes next, and the
// falling tiles. Start-up gives it its starting values; afterwards only the title window's handlers change it.
#pragma once

#include <array>
#include <cstdint>

class RuntimeRandom;

struct FallingTile {
    std::int32_t x = 0;  // left edge in bgimage pixels; never changes
    std::int32_t y = 0;  // top edge in bgimage pixels
};

struct TitleState {
    static constexpr int kFallingTileCount = 100;

    std::int32_t torvaneTop = 0;  // the Top the next torvanetimer tick gives torvane
    std::int32_t mardleTop = 0;   // the Top the next mardletimer tick gives mardle
    std::int32_t vextilLeft = 0;  // the Left the next vextiltimer1 tick gives vextil
    bool vextilToggle = false;    // false: the next flash shows vextil2 (gold); true: vextil1 (blue)
    std::array<FallingTile, kFallingTileCount> fallingTiles{};

    // The words' starting places, before the first slide tick.
    void PlaceWordsOffScreen();
    // Seeds random from its clock, then draws every tile's x below widthPx and then its y below heightPx.
    void ScatterTiles(RuntimeRandom& random, std::int32_t widthPx, std::int32_t heightPx);
};
