// The seven shapes, the random choice among them, the quarter turn and the width of the falling piece.
#include "rules/GameRules.h"

#include <array>

namespace {

// Rows 3 and 4 of each shape's matrix, column 1 at the left; rows 1 and 2 are always empty.
struct ShapeRows {
    const char* row3;
    const char* row4;
};

constexpr std::array<ShapeRows, 7> kShapes{{
        {"....", "XXXX"},  // 1: line of four
        {"..X.", "XXX."},  // 2: line of three, a cell above its right end
        {"X...", "XXX."},  // 3: line of three, a cell above its left end
        {".X..", "XXX."},  // 4: line of three, a cell above its middle
        {".XX.", "XX.."},  // 5: skewed
        {"XX..", ".XX."},  // 6: skewed the other way
        {"....", "X..."},  // 7: single grey cell
}};

bool RowEmpty(const TPieceMatrix& matrix, const int row) {
    for (int column = 1; column <= TPieceMatrix::kSize; ++column) {
        if (matrix.Cell(column, row) != kEmpty) {
            return false;
        }
    }
    return true;
}

}  // namespace

void GameRules::GeneratePiece() {
    workPiece = TPieceMatrix{};
    // Reseeded on every call: each shape follows from the clock reading of the moment.
    random_.Randomize();
    const int shape = 1 + random_.Random(7);
    const ShapeRows& rows = kShapes[shape - 1];
    for (int column = 1; column <= TPieceMatrix::kSize; ++column) {
        if (rows.row3[column - 1] == 'X') {
            workPiece.Cell(column, 3) = static_cast<std::uint8_t>(shape);
        }
        if (rows.row4[column - 1] == 'X') {
            workPiece.Cell(column, 4) = static_cast<std::uint8_t>(shape);
        }
    }
}

void GameRules::RotateMatrix() {
    // Cell (c, r) moves to (5 - r, c): the top row becomes the right-hand column.
    for (int column = 1; column <= TPieceMatrix::kSize; ++column) {
        for (int row = 1; row <= TPieceMatrix::kSize; ++row) {
            rotateBuffer.Cell(column, row) = workPiece.Cell(row, 5 - column);
        }
    }
    // Back down to row 4; at most three shifts, so an empty matrix cannot hold the loop.
    for (int shift = 1; shift < TPieceMatrix::kSize && RowEmpty(rotateBuffer, 4); ++shift) {
        for (int column = 1; column <= TPieceMatrix::kSize; ++column) {
            rotateBuffer.Cell(column, 4) = rotateBuffer.Cell(column, 3);
            rotateBuffer.Cell(column, 3) = rotateBuffer.Cell(column, 2);
            rotateBuffer.Cell(column, 2) = rotateBuffer.Cell(column, 1);
            rotateBuffer.Cell(column, 1) = kEmpty;
        }
    }
    workPiece = rotateBuffer;
}

std::uint8_t GameRules::PieceWidth() const {
    for (int column = TPieceMatrix::kSize; column >= 2; --column) {
        for (int row = 1; row <= TPieceMatrix::kSize; ++row) {
            if (currentPiece.Cell(column, row) != kEmpty) {
                return static_cast<std::uint8_t>(column);
            }
        }
    }
    return 1;
}

int GameRules::RightmostX() const {
    return TWell::kColumns + 1 - PieceWidth();
}
