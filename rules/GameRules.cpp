// The game's state as a whole: construction, the well filled wholesale, and the rule steps of Start.
#include "rules/GameRules.h"

GameRules::GameRules(GamePresentation& presentation, RuntimeRandom& random)
    : presentation_(presentation), random_(random) {}

void GameRules::ResetWell() {
    for (int column = 1; column <= TWell::kColumns; ++column) {
        for (int row = 1; row < TWell::kFloorRow; ++row) {
            well.Cell(column, row) = kEmpty;
        }
    }
    for (int column = 1; column <= TWell::kColumns; ++column) {
        well.Cell(column, TWell::kFloorRow) = kGrey;
    }
}

void GameRules::FillTestPattern() {
    // Column 1 is left as it is, so rows 12..23 are full only where it is already occupied.
    for (int column = 2; column <= TWell::kColumns; ++column) {
        for (int row = 12; row <= TWell::kRows; ++row) {
            well.Cell(column, row) = kGrey;
        }
    }
    presentation_.DrawWell();
}

void GameRules::StartGame() {
    GeneratePiece();
    currentPiece = workPiece;
    GeneratePiece();
    nextPiece = workPiece;
    presentation_.DrawNextPiece();
    score = 0;
    lines = 0;
    // The first piece starts wholly above the well and enters on the following steps down.
    pieceX = 4;
    pieceY = -4;
    gameActive = true;
    ResetWell();
    presentation_.DrawWell();
}
