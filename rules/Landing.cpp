// What follows a landing: removal and scoring of full rows, the top-zone test, the next piece or game over.
#include "rules/GameRules.h"

#include <array>
#include <cstdint>

namespace {

// Points for the rows removed by one landing, by their count; 0 for none and for six or more.
constexpr std::array<std::int32_t, 6> kPointsByRows{0, 50, 125, 312, 782, 1956};

// Counters wrap at 32 bits as the game always has, without the undefined behaviour of signed overflow.
std::int32_t WrappingAdd(const std::int32_t value, const std::int32_t addend) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value) + static_cast<std::uint32_t>(addend));
}

}  // namespace

void GameRules::LockPiece() {
    ClearFullRows();
    if (TopZoneOccupied()) {
        EndGame();
        return;
    }
    // The new piece is not written into the well here; its first move does that.
    pieceX = 4;
    pieceY = 0;
    GeneratePiece();
    currentPiece = nextPiece;
    nextPiece = workPiece;
    presentation_.DrawNextPiece();
}

void GameRules::ClearFullRows() {
    std::int32_t count = 0;
    // Bottom up over rows 23..1; the floor is never tested. A removed row's number is tested again,
    // since it now holds the row that was above it.
    int row = TWell::kFloorRow - 1;
    while (row >= 1) {
        bool full = true;
        for (int column = 1; column <= TWell::kColumns && full; ++column) {
            full = well.Cell(column, row) != kEmpty;
        }
        if (full) {
            ++count;
            RemoveRow(row);
        } else {
            --row;
        }
    }
    const std::int32_t points = count < static_cast<std::int32_t>(kPointsByRows.size()) ? kPointsByRows[count] : 0;
    score = WrappingAdd(score, points);
    lines = WrappingAdd(lines, count);
}

void GameRules::RemoveRow(const int row) {
    if (row < 1 || row >= TWell::kFloorRow) {
        return;
    }
    // The gap travels upward one row per redraw.
    for (int k = row; k >= 2; --k) {
        for (int column = 1; column <= TWell::kColumns; ++column) {
            well.Cell(column, k) = well.Cell(column, k - 1);
        }
        presentation_.DrawWell();
    }
    for (int column = 1; column <= TWell::kColumns; ++column) {
        well.Cell(column, 1) = kEmpty;
    }
}

bool GameRules::TopZoneOccupied() const {
    for (int column = 1; column <= TWell::kColumns; ++column) {
        for (int row = 1; row <= TWell::kTopZoneRows; ++row) {
            if (well.Cell(column, row) != kEmpty) {
                return true;
            }
        }
    }
    return false;
}

void GameRules::EndGame() {
    presentation_.SwitchControlsForGameOver();
    gameActive = false;
    // The well turns grey from the bottom up, one cell per redraw, the hidden rows included.
    for (int row = TWell::kRows; row >= 1; --row) {
        for (int column = 1; column <= TWell::kColumns; ++column) {
            if (well.Cell(column, row) == kEmpty) {
                well.Cell(column, row) = kGrey;
                presentation_.DrawWell();
            }
        }
    }
    presentation_.ShowGameOverMessage();
}
