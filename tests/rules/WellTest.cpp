// The grids' storage order, the state at construction, the floor and the test pattern.
#include <gtest/gtest.h>

#include "tests/rules/RulesTestSupport.h"

namespace {

using namespace rules_test;

// Pins the byte layout of the two grids and the well's contents after construction, ResetWell and
// FillTestPattern. Cell takes a column and a row counted from 1, over bytes that run down one
// column before the next begins. A new game has an all-zero well; the floor in row 24 appears only
// once ResetWell has run, and the pattern cases call it first for that reason. The recorded
// presentation calls show which operation draws.
TEST(Grids, StoreCellsColumnByColumn) {
    struct Case {
        int column, row, wellByte;
    };
    // The byte is (column - 1) * 24 + (row - 1): column 4, row 5 gives 72 + 4 = 76.
    for (const Case c : {Case{1, 1, 0}, Case{1, 24, 23}, Case{2, 1, 24}, Case{4, 5, 76}, Case{10, 24, 239}}) {
        TWell well;
        well.Cell(c.column, c.row) = 9;
        EXPECT_EQ(well.bytes[c.wellByte], 9) << c.column << "," << c.row;
        EXPECT_EQ(OccupiedCells(well), 1);
    }
    struct MatrixCase {
        int column, row, matrixByte;
    };
    // The same order with four rows to a column: column 3, row 2 gives 2 * 4 + 1 = 9.
    for (const MatrixCase c :
         {MatrixCase{1, 1, 0}, MatrixCase{1, 4, 3}, MatrixCase{2, 1, 4}, MatrixCase{3, 2, 9}, MatrixCase{4, 4, 15}}) {
        TPieceMatrix matrix;
        matrix.Cell(c.column, c.row) = 5;
        EXPECT_EQ(matrix.bytes[c.matrixByte], 5) << c.column << "," << c.row;
    }
    EXPECT_EQ(sizeof(TWell), 240u);
    EXPECT_EQ(sizeof(TPieceMatrix), 16u);
}

TEST(GameState, StartsAllZeroWithNoFloor) {
    RulesFixture f;
    EXPECT_EQ(OccupiedCells(f.rules.well), 0);
    for (const TPieceMatrix* matrix :
         {&f.rules.workPiece, &f.rules.rotateBuffer, &f.rules.nextPiece, &f.rules.currentPiece}) {
        EXPECT_EQ(*matrix, TPieceMatrix{});
    }
    for (const std::int32_t value :
         {f.rules.score, f.rules.lines, f.rules.pieceX, f.rules.pieceY, f.rules.prevX, f.rules.prevY}) {
        EXPECT_EQ(value, 0);
    }
    EXPECT_FALSE(f.rules.gameActive);
    EXPECT_TRUE(f.presentation.calls.empty());
}

TEST(ResetWell, EmptiesEverythingAboveAGreyFloor) {
    RulesFixture f;
    for (std::size_t i = 0; i < f.rules.well.bytes.size(); ++i) {
        // Codes 1 to 7 leave no cell empty and give row 24 mixed codes, so a cell the reset
        // skipped above the floor shows up, and the floor has to be written rather than found.
        f.rules.well.bytes[i] = static_cast<std::uint8_t>(1 + i % 7);
    }
    f.rules.ResetWell();
    for (int row = 1; row <= 23; ++row) {
        EXPECT_EQ(RowText(f.rules.well, row), "..........") << "row " << row;
    }
    EXPECT_EQ(RowText(f.rules.well, 24), "7777777777");
    EXPECT_TRUE(f.presentation.calls.empty()) << "the caller draws after a reset";
}

TEST(FillTestPattern, GreysColumnsTwoToTenFromRowTwelveAndDrawsOnce) {
    RulesFixture f;
    f.rules.ResetWell();
    f.rules.FillTestPattern();
    for (int row = 1; row <= 11; ++row) {
        EXPECT_EQ(RowText(f.rules.well, row), "..........") << "row " << row;
    }
    for (int row = 12; row <= 23; ++row) {
        EXPECT_EQ(RowText(f.rules.well, row), ".777777777") << "row " << row;
    }
    EXPECT_EQ(RowText(f.rules.well, 24), "7777777777");
    // One DrawWell for the whole fill, not one per cell or row.
    EXPECT_EQ(f.presentation.calls, std::vector<Call>{Call::DrawWell});

    const TWell once = f.rules.well;
    f.rules.FillTestPattern();
    EXPECT_EQ(f.rules.well, once) << "a second fill changes nothing";
}

TEST(FillTestPattern, KeepsColumnOneOverwritesPieceCellsAndNeitherLandsNorScores) {
    RulesFixture f;
    f.rules.ResetWell();
    f.rules.score = 40;
    f.rules.lines = 3;
    SetRow(f.rules.well, 12, "3.........");
    // Holds both gaps and piece cells right of column 1, so the fill is seen to overwrite the 2s
    // as well as the empty cells.
    SetRow(f.rules.well, 20, "5.22......");
    SetRow(f.rules.well, 5, "...1111...");
    const TPieceMatrix next = f.rules.nextPiece;
    f.rules.FillTestPattern();
    EXPECT_EQ(RowText(f.rules.well, 12), "3777777777") << "full, but removed only at the next landing";
    EXPECT_EQ(RowText(f.rules.well, 20), "5777777777");
    EXPECT_EQ(RowText(f.rules.well, 13), ".777777777");
    EXPECT_EQ(RowText(f.rules.well, 5), "...1111...") << "rows above twelve are left alone";
    // Rows 12 and 20 are now complete, yet the score, the line count and the next piece stay as
    // they were, because a fill is not a landing.
    EXPECT_EQ(f.rules.score, 40);
    EXPECT_EQ(f.rules.lines, 3);
    EXPECT_EQ(f.rules.nextPiece, next);
}

}  // namespace
