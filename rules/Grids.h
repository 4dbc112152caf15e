// The well and the piece matrices: 1-based grids of one-byte cell codes stored column by column.
#pragma once

#include <array>
#include <cstdint>

// Cell codes: 0 empty, 1 to 6 the shapes of the same number, 7 grey (the single cell, floor, fill, test pattern).
constexpr std::uint8_t kEmpty = 0;
constexpr std::uint8_t kGrey = 7;

// The playfield: columns 1..10 from the left wall, rows 1..24 from the top; cell (c, r) is byte (c-1)*24 + (r-1).
// Rows 1..3 are the top zone, row 4 the entry row, rows 5..23 the play area and row 24 the floor.
struct TWell {
    static constexpr int kColumns = 10;
    static constexpr int kRows = 24;
    static constexpr int kTopZoneRows = 3;
    static constexpr int kFloorRow = 24;

    std::array<std::uint8_t, kColumns * kRows> bytes{};

    // Callers keep 1 <= column <= 10 and 1 <= row <= 24.
    std::uint8_t& Cell(int column, int row) { return bytes[(column - 1) * kRows + (row - 1)]; }
    std::uint8_t Cell(int column, int row) const { return bytes[(column - 1) * kRows + (row - 1)]; }

    bool operator==(const TWell&) const = default;
};

// A 4 x 4 grid, columns 1..4 from the left, rows 1..4 from the top; cell (i, j) is byte (i-1)*4 + (j-1).
// A matrix holding a piece has cells of one code, at least one cell, and a cell in column 1 and in row 4.
struct TPieceMatrix {
    static constexpr int kSize = 4;

    std::array<std::uint8_t, kSize * kSize> bytes{};

    // Callers keep 1 <= column, row <= 4.
    std::uint8_t& Cell(int column, int row) { return bytes[(column - 1) * kSize + (row - 1)]; }
    std::uint8_t Cell(int column, int row) const { return bytes[(column - 1) * kSize + (row - 1)]; }

    bool operator==(const TPieceMatrix&) const = default;
};
