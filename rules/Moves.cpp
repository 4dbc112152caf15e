// Placement of the falling piece in the well and the five moves built on erase, test and stamp.
#include "rules/GameRules.h"

#include <cstdint>

namespace {

// Calls visit(column, row, code) for every cell of the piece placed at (x, y) that lies inside the well.
// Positions are widened so that no placement, however far off, overflows.
template <typename Visit>
void ForEachCellInWell(const TPieceMatrix& piece, const int x, const int y, Visit&& visit) {
    for (int i = 1; i <= TPieceMatrix::kSize; ++i) {
        for (int j = 1; j <= TPieceMatrix::kSize; ++j) {
            const std::uint8_t code = piece.Cell(i, j);
            if (code == kEmpty) {
                continue;
            }
            const std::int64_t column = static_cast<std::int64_t>(x) + i - 1;
            const std::int64_t row = static_cast<std::int64_t>(y) + j;
            if (column >= 1 && column <= TWell::kColumns && row >= 1 && row <= TWell::kRows) {
                if (!visit(static_cast<int>(column), static_cast<int>(row), code)) {
                    return;
                }
            }
        }
    }
}

}  // namespace

void GameRules::ErasePiece(const int x, const int y) {
    ForEachCellInWell(currentPiece, x, y, [this](const int column, const int row, std::uint8_t) {
        well.Cell(column, row) = kEmpty;
        return true;
    });
}

void GameRules::StampPiece(const int x, const int y) {
    ForEachCellInWell(currentPiece, x, y, [this](const int column, const int row, const std::uint8_t code) {
        well.Cell(column, row) = code;
        return true;
    });
}

bool GameRules::PieceFits(const int x, const int y) const {
    bool fits = true;
    ForEachCellInWell(currentPiece, x, y, [this, &fits](const int column, const int row, std::uint8_t) {
        fits = well.Cell(column, row) == kEmpty;
        return fits;
    });
    return fits;
}

void GameRules::StepDown() {
    prevY = pieceY;
    pieceY = pieceY + 1;
    ErasePiece(pieceX, prevY);
    if (PieceFits(pieceX, pieceY)) {
        StampPiece(pieceX, pieceY);
        return;
    }
    pieceY = prevY;
    StampPiece(pieceX, pieceY);
    LockPiece();
}

void GameRules::MoveLeft() {
    prevX = pieceX;
    pieceX = pieceX - 1;
    if (pieceX < 1) {
        pieceX = 1;
    }
    ErasePiece(prevX, pieceY);
    if (!PieceFits(pieceX, pieceY)) {
        pieceX = prevX;
    }
    StampPiece(pieceX, pieceY);
}

void GameRules::MoveRight() {
    prevX = pieceX;
    pieceX = pieceX + 1;
    const int rightmost = RightmostX();
    if (pieceX > rightmost) {
        pieceX = rightmost;
    }
    ErasePiece(prevX, pieceY);
    if (!PieceFits(pieceX, pieceY)) {
        pieceX = prevX;
    }
    StampPiece(pieceX, pieceY);
}

void GameRules::RotateCurrent() {
    ErasePiece(pieceX, pieceY);
    const TPieceMatrix keptPiece = currentPiece;
    const std::int32_t keptX = pieceX;
    workPiece = currentPiece;
    RotateMatrix();
    currentPiece = workPiece;
    // Turned next to the right wall, the piece is pushed left just far enough to stay inside.
    const int rightmost = RightmostX();
    if (pieceX > rightmost) {
        pieceX = rightmost;
    }
    if (!PieceFits(pieceX, pieceY)) {
        currentPiece = keptPiece;
        pieceX = keptX;
    }
    StampPiece(pieceX, pieceY);
}

void GameRules::HardDrop() {
    ErasePiece(pieceX, pieceY);
    // The search starts at offset 2 whatever pieceY is. It stops once the piece's bottom row would pass the
    // floor row, which only matters for a well without a floor: a floored well stops it earlier.
    constexpr int kLastOffset = TWell::kRows - TPieceMatrix::kSize;
    int y = 2;
    while (y <= kLastOffset && PieceFits(pieceX, y)) {
        ++y;
    }
    // Written at the last offset that fitted, or at offset 1 over whatever lies there when none did.
    StampPiece(pieceX, y - 1);
    LockPiece();
}
