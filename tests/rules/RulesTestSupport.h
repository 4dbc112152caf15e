// Helpers shared by the rules tests: a fresh game with the shared fakes of tests/support, grids drawn as text.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "rules/GameRules.h"
#include "tests/support/RecordingPresentation.h"
#include "tests/support/ScriptedClock.h"
#include "tests/support/SeedFinder.h"

namespace rules_test {

using test_support::Call;
using test_support::CounterForShape;
using test_support::RecordingPresentation;
using test_support::ScriptedClock;

// A fresh game state with its fakes; the clock's reading 0 draws shape 1.
struct RulesFixture {
    explicit RulesFixture(std::vector<std::uint32_t> readings = {0}) : clock(std::move(readings)) {
        presentation.Watch(rules);
    }
    ScriptedClock clock;
    RuntimeRandom random{clock};
    RecordingPresentation presentation;
    GameRules rules{presentation, random};
};

// A matrix from four rows of text, row 1 first; '.' is empty, a digit is that cell code.
inline TPieceMatrix MatrixFromText(const std::array<const char*, 4>& rows) {
    TPieceMatrix matrix;
    for (int row = 1; row <= 4; ++row) {
        for (int column = 1; column <= 4; ++column) {
            const char c = rows[row - 1][column - 1];
            matrix.Cell(column, row) = c == '.' ? 0 : static_cast<std::uint8_t>(c - '0');
        }
    }
    return matrix;
}

inline std::string MatrixText(const TPieceMatrix& matrix) {
    std::string text;
    for (int row = 1; row <= 4; ++row) {
        for (int column = 1; column <= 4; ++column) {
            const std::uint8_t code = matrix.Cell(column, row);
            text += code == 0 ? '.' : static_cast<char>('0' + code);
        }
        text += '\n';
    }
    return text;
}

// Sets one well row from ten characters: '.' empty, a digit that code.
inline void SetRow(TWell& well, const int row, const char* text) {
    for (int column = 1; column <= TWell::kColumns; ++column) {
        const char c = text[column - 1];
        well.Cell(column, row) = c == '.' ? 0 : static_cast<std::uint8_t>(c - '0');
    }
}

inline std::string RowText(const TWell& well, const int row) {
    std::string text;
    for (int column = 1; column <= TWell::kColumns; ++column) {
        const std::uint8_t code = well.Cell(column, row);
        text += code == 0 ? '.' : static_cast<char>('0' + code);
    }
    return text;
}

inline int OccupiedCells(const TWell& well) {
    int count = 0;
    for (const std::uint8_t code : well.bytes) {
        count += code != 0 ? 1 : 0;
    }
    return count;
}

inline int CellsWithCode(const TPieceMatrix& matrix, const std::uint8_t code) {
    int count = 0;
    for (const std::uint8_t cell : matrix.bytes) {
        count += cell == code ? 1 : 0;
    }
    return count;
}

// The shapes as the game generates them: rows 3 and 4 of the matrix, each cell carrying the shape's number.
inline TPieceMatrix Shape(const int shape) {
    static constexpr std::array<std::array<const char*, 2>, 7> kRows{{
            {"....", "XXXX"},
            {"..X.", "XXX."},
            {"X...", "XXX."},
            {".X..", "XXX."},
            {".XX.", "XX.."},
            {"XX..", ".XX."},
            {"....", "X..."},
    }};
    TPieceMatrix matrix;
    for (int column = 1; column <= 4; ++column) {
        for (int k = 0; k < 2; ++k) {
            if (kRows[shape - 1][k][column - 1] == 'X') {
                matrix.Cell(column, 3 + k) = static_cast<std::uint8_t>(shape);
            }
        }
    }
    return matrix;
}

// Empty when the matrix holds a piece: one code from 1 to 7, at least one cell, a cell in column 1 and in row 4.
inline std::string PieceMatrixFault(const TPieceMatrix& matrix) {
    std::uint8_t code = 0;
    bool inColumn1 = false;
    bool inRow4 = false;
    for (int column = 1; column <= 4; ++column) {
        for (int row = 1; row <= 4; ++row) {
            const std::uint8_t cell = matrix.Cell(column, row);
            if (cell == 0) {
                continue;
            }
            if (cell > 7 || (code != 0 && cell != code)) {
                return "mixed or invalid codes:\n" + MatrixText(matrix);
            }
            code = cell;
            inColumn1 = inColumn1 || column == 1;
            inRow4 = inRow4 || row == 4;
        }
    }
    if (code == 0) {
        return "no cell";
    }
    if (!inColumn1 || !inRow4) {
        return "not aligned to the bottom-left corner:\n" + MatrixText(matrix);
    }
    return {};
}

// Makes the piece the falling one at (x, y) and writes it into the well, as a move would have left it.
inline void PlaceFalling(GameRules& rules, const TPieceMatrix& piece, const int x, const int y) {
    rules.currentPiece = piece;
    rules.pieceX = x;
    rules.pieceY = y;
    rules.StampPiece(x, y);
}

}  // namespace rules_test
