// The title screen's starting values.
#include "title/TitleState.h"

#include "rules/Random.h"

void TitleState::PlaceWordsOffScreen() {
    // In steps of 4 a tick, the last move lands at -2, not 0.
    torvaneTop = -150;
    mardleTop = 750;
    vextilLeft = -800;
}

void TitleState::ScatterTiles(RuntimeRandom& random, const std::int32_t widthPx, const std::int32_t heightPx) {
    random.Randomize();
    for (FallingTile& tile : fallingTiles) {
        // Drawing y before x would change the layout a given seed yields.
        tile.x = random.Random(widthPx);
        tile.y = random.Random(heightPx);
    }
}
