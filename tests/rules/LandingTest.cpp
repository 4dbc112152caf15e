// Row removal and scoring, the top-zone test, the end of a game and the rule steps of Start.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <set>

#include "tests/rules/RulesTestSupport.h"

namespace {

using namespace rules_test;

// Row k holds one cell, in a column and with a code of its own, so moved rows can be told apart.
void MarkRow(TWell& well, const int row) {
    // Column and code repeat with periods 10 and 7, so a pair would recur only after 70 rows and
    // the 23 marked rows all differ. Rows 1, 11 and 21 share column 1 but hold codes 1, 4 and 7.
    well.Cell((row - 1) % 10 + 1, row) = static_cast<std::uint8_t>((row - 1) % 7 + 1);
}

// The codes run through 1 to 7 and are never 0, so all ten cells count as occupied. Row 23 starts
// with (23 + 1) % 7 + 1 = 4.
void FillRow(TWell& well, const int row) {
    for (int column = 1; column <= 10; ++column) {
        well.Cell(column, row) = static_cast<std::uint8_t>((row + column) % 7 + 1);
    }
}

TEST(ClearFullRows, RemovesEveryFullRowAndScoresByTheirCount) {
    struct Case {
        const char* name;
        std::set<int> fullRows;
        std::int32_t points;
    };
    // Points are looked up by the number of rows that go in one landing. Six or more rows score
    // nothing, yet they are still removed and still added to the line counter.
    const Case cases[] = {
            {"none", {}, 0},
            {"one", {23}, 50},
            {"two apart", {20, 22}, 125},
            {"three apart", {5, 12, 19}, 312},
            {"four together", {20, 21, 22, 23}, 782},
            {"five, one in the top zone", {3, 8, 13, 18, 23}, 1956},
            {"six, row 1 among them", {1, 6, 9, 14, 17, 23}, 0},
            {"twelve", {12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23}, 0},
    };
    for (const Case& c : cases) {
        RulesFixture f;
        f.rules.ResetWell();
        std::vector<std::string> keptRows;  // the rows that are not full, top to bottom
        for (int row = 1; row <= 23; ++row) {
            if (c.fullRows.count(row) != 0) {
                FillRow(f.rules.well, row);
            } else {
                MarkRow(f.rules.well, row);
                keptRows.push_back(RowText(f.rules.well, row));
            }
        }
        // Starting from values other than zero shows that points and lines are added to the
        // counters and do not replace them.
        f.rules.score = 1000;
        f.rules.lines = 7;
        f.rules.ClearFullRows();

        const int count = static_cast<int>(c.fullRows.size());
        EXPECT_EQ(f.rules.score, 1000 + c.points) << c.name;
        EXPECT_EQ(f.rules.lines, 7 + count) << c.name;
        // The kept rows settle on the floor in their order, with empty rows above them.
        for (int row = 1; row <= 23; ++row) {
            // With rows 20 and 22 full, count is 2: rows 1 and 2 give a negative index and must be
            // empty, row 3 holds keptRows[0], and row 23 holds keptRows[20], the last of the 21
            // kept rows.
            const int kept = row - 1 - count;
            EXPECT_EQ(RowText(f.rules.well, row), kept >= 0 ? keptRows[kept] : "..........")
                    << c.name << " row " << row;
        }
        // The floor row has all ten cells occupied as well, so the search for full rows has to
        // stop at row 23 or the floor would be removed and scored.
        EXPECT_EQ(RowText(f.rules.well, 24), "7777777777") << c.name;
        // Removed bottom first: the k-th removal finds its row k - 1 rows lower, and costs row - 1 redraws.
        int draws = 0;
        int removed = 0;
        // The set is sorted, so walking it backwards gives the lowest row in the well first. For
        // rows 20 and 22 the sum is (22 + 0 - 1) + (20 + 1 - 1) = 41 redraws.
        for (auto row = c.fullRows.rbegin(); row != c.fullRows.rend(); ++row, ++removed) {
            draws += *row + removed - 1;
        }
        EXPECT_EQ(f.presentation.Count(Call::DrawWell), draws) << c.name;
        // Every recorded call is a DrawWell, so removal touches nothing else in the presentation.
        EXPECT_EQ(f.presentation.Count(Call::DrawWell), static_cast<int>(f.presentation.calls.size())) << c.name;
    }
}

TEST(ClearFullRows, CountersWrapAtThirtyTwoBits) {
    RulesFixture f;
    f.rules.ResetWell();
    FillRow(f.rules.well, 23);
    f.rules.score = INT_MAX;
    f.rules.lines = INT_MAX;
    f.rules.ClearFullRows();
    // One row is worth 50 points: the first takes INT_MAX to INT_MIN and the other 49 count on
    // from there. A plain signed addition would be undefined behaviour here, so the wrap has to be
    // computed on purpose.
    EXPECT_EQ(f.rules.score, INT_MIN + 49);
    EXPECT_EQ(f.rules.lines, INT_MIN);
}

TEST(RemoveRow, MovesTheRowsAboveDownOneRedrawPerRow) {
    // Row 1 has nothing above it and is just emptied without a redraw, row 2 needs a single move,
    // and row 23 shifts the whole stack.
    for (const int removed : {1, 2, 12, 23}) {
        RulesFixture f;
        f.rules.ResetWell();
        for (int row = 1; row <= 23; ++row) {
            MarkRow(f.rules.well, row);
        }
        const TWell before = f.rules.well;
        f.rules.RemoveRow(removed);

        EXPECT_EQ(f.presentation.Count(Call::DrawWell), removed - 1) << "row " << removed;
        EXPECT_EQ(RowText(f.rules.well, 1), "..........") << "row " << removed;
        for (int row = 2; row <= 24; ++row) {
            // Removing row 12 puts the old row 4 into row 5 but leaves row 13 as it was. Row 24 is
            // compared too, so the floor may not move. The marked rows are far from full:
            // RemoveRow takes the row it is given without looking at its content.
            EXPECT_EQ(RowText(f.rules.well, row), RowText(before, row <= removed ? row - 1 : row))
                    << "removing " << removed << ", row " << row;
        }
        // The gap travels upward: at the m-th redraw row r - m + 1 has just taken the row above it.
        for (int m = 1; m < removed; ++m) {
            const TWell& drawn = f.presentation.drawnWells[m - 1];
            EXPECT_EQ(RowText(drawn, removed - m + 1), RowText(before, removed - m)) << "redraw " << m;
            // The source row is still in place at this redraw, so the same row shows twice. When
            // row 12 goes, the first redraw has the old row 11 in both rows 12 and 11.
            EXPECT_EQ(RowText(drawn, removed - m), RowText(before, removed - m)) << "redraw " << m;
        }
    }
}

TEST(RemoveRow, IgnoresRowsOutsideOneToTwentyThree) {
    // 24 is the floor, which must not be removable, and the int limits show that the range is
    // tested before the number is used as an index.
    for (const int row : {INT_MIN, -1, 0, 24, 25, INT_MAX}) {
        RulesFixture f;
        f.rules.ResetWell();
        for (int r = 1; r <= 23; ++r) {
            MarkRow(f.rules.well, r);
        }
        const TWell before = f.rules.well;
        f.rules.RemoveRow(row);
        EXPECT_EQ(f.rules.well, before) << row;
        EXPECT_TRUE(f.presentation.calls.empty()) << row;
    }
}

TEST(Landing, TheTestPatternTwelveRowsGoAtTheNextLandingForNoPoints) {
    RulesFixture f;
    f.rules.ResetWell();
    f.rules.gameActive = true;
    f.rules.score = 125;
    f.rules.lines = 2;
    for (int row = 12; row <= 23; ++row) {
        f.rules.well.Cell(1, row) = 3;
    }
    PlaceFalling(f.rules, Shape(7), 5, 2);  // above row 12
    f.rules.FillTestPattern();
    // Drops the calls recorded so far, so that the counts below belong to the hard drop alone.
    f.presentation.Clear();
    f.rules.HardDrop();  // lands on row 11, just above the pattern
    EXPECT_EQ(f.rules.lines, 2 + 12);
    EXPECT_EQ(f.rules.score, 125);
    // The piece's one cell was written in row 11 and sinks by the twelve rows removed below it: 11
    // + 12 = 23.
    EXPECT_EQ(RowText(f.rules.well, 23), "....7.....");
    EXPECT_EQ(OccupiedCells(f.rules.well), 10 + 1);
    // Going bottom first, each removal brings the next full row down to row 23, and every one of
    // the twelve costs 23 - 1 redraws.
    EXPECT_EQ(f.presentation.Count(Call::DrawWell), 12 * 22) << "row 23 removed twelve times";
    EXPECT_TRUE(f.rules.gameActive);
}

TEST(TopZoneOccupied, LooksAtRowsOneToThreeOnly) {
    struct Case {
        int column, row;
        bool occupied;
    };
    // Rows 3 and 4 are the two sides of the zone's lower edge. Column 0 stands for a well left
    // empty.
    for (const Case c : {Case{0, 0, false}, Case{1, 1, true}, Case{5, 2, true}, Case{10, 3, true}, Case{1, 4, false},
                         Case{10, 24, false}}) {
        RulesFixture f;
        if (c.column != 0) {
            f.rules.well.Cell(c.column, c.row) = 6;
        }
        EXPECT_EQ(f.rules.TopZoneOccupied(), c.occupied) << c.column << "," << c.row;
    }
}

TEST(Landing, RowsAreRemovedBeforeTheTopZoneIsTested) {
    struct Case {
        const char* row4;
        bool completesRow4;
    };
    // Shape 4 lands at the entry: its bump in row 3, its base in row 4, columns 4 to 6.
    for (const Case c : {Case{"222...2222", true}, Case{"222...222.", false}}) {
        RulesFixture f;
        f.rules.ResetWell();
        f.rules.gameActive = true;
        SetRow(f.rules.well, 4, c.row4);
        SetRow(f.rules.well, 5, "...55.....");
        f.rules.currentPiece = Shape(4);
        f.rules.pieceX = 4;
        f.rules.pieceY = 0;
        f.rules.StepDown();
        // If the top zone were tested before the rows are removed, the bump in row 3 would end the
        // game in both cases.
        EXPECT_EQ(f.rules.gameActive, c.completesRow4) << c.row4;
        EXPECT_EQ(f.presentation.Count(Call::ShowGameOverMessage), c.completesRow4 ? 0 : 1) << c.row4;
        if (c.completesRow4) {
            EXPECT_EQ(RowText(f.rules.well, 3), "..........");
            EXPECT_EQ(RowText(f.rules.well, 4), "....4.....") << "the bump moved down into the entry row";
            EXPECT_EQ(f.rules.lines, 1);
            EXPECT_EQ(f.rules.score, 50);
        }
    }
}

TEST(EndGame, SwitchesControlsThenFillsCellByCellFromTheBottomThenShowsTheMessageOnce) {
    RulesFixture f;
    f.rules.ResetWell();
    f.rules.gameActive = true;
    f.rules.score = 312;
    f.rules.lines = 3;
    SetRow(f.rules.well, 3, "....1.....");
    SetRow(f.rules.well, 4, "...111....");
    SetRow(f.rules.well, 20, "5.5.5.5.5.");
    SetRow(f.rules.well, 23, "666666666.");
    const TWell before = f.rules.well;
    // The well has 10 * 24 = 240 cells with the floor included. Here 10 + 1 + 3 + 5 + 9 = 28 are
    // occupied, which leaves 212 to fill.
    const int emptyCells = 240 - OccupiedCells(before);

    f.rules.EndGame();
    EXPECT_FALSE(f.rules.gameActive);
    EXPECT_EQ(OccupiedCells(f.rules.well), 240);
    for (int column = 1; column <= 10; ++column) {
        for (int row = 1; row <= 24; ++row) {
            EXPECT_EQ(f.rules.well.Cell(column, row), before.Cell(column, row) != 0 ? before.Cell(column, row) : 7);
        }
    }
    EXPECT_EQ(f.rules.score, 312);
    EXPECT_EQ(f.rules.lines, 3);

    const std::vector<Call>& calls = f.presentation.calls;
    // One redraw for each empty cell, plus the switch of controls and the message. It is an ASSERT
    // because front() and back() below need a list that is not empty.
    ASSERT_EQ(static_cast<int>(calls.size()), emptyCells + 2);
    EXPECT_EQ(calls.front(), Call::SwitchControlsForGameOver);
    EXPECT_EQ(calls.back(), Call::ShowGameOverMessage);
    EXPECT_EQ(f.presentation.Count(Call::DrawWell), emptyCells);
    EXPECT_EQ(f.presentation.Count(Call::ShowGameOverMessage), 1);

    // Each redraw shows exactly one more grey cell, taken rows 24 to 1, columns 1 to 10.
    TWell expected = before;
    std::size_t draw = 0;
    for (int row = 24; row >= 1; --row) {
        for (int column = 1; column <= 10; ++column) {
            if (expected.Cell(column, row) == 0) {
                expected.Cell(column, row) = 7;
                // Stops the test before drawnWells is read past its end. The floor is already
                // occupied, so the first cell to turn grey is column 10 of row 23, followed by
                // column 1 of row 22.
                ASSERT_LT(draw, f.presentation.drawnWells.size());
                EXPECT_EQ(f.presentation.drawnWells[draw], expected) << "cell " << column << "," << row;
                ++draw;
            }
        }
    }
}

TEST(StartGame, DrawsTwoPiecesResetsTheCountersAndTheWellAndDraws) {
    // The two clock readings decide the pieces in order: the first becomes the current piece and
    // the second the next one.
    RulesFixture f({CounterForShape(3), CounterForShape(6)});
    // The state a finished game leaves behind.
    f.rules.well.bytes.fill(7);
    f.rules.score = 1956;
    f.rules.lines = 12;
    f.rules.pieceX = 2;
    f.rules.pieceY = 17;
    f.rules.prevX = 3;
    f.rules.prevY = 16;
    f.rules.StartGame();

    EXPECT_EQ(f.rules.currentPiece, Shape(3));
    EXPECT_EQ(f.rules.nextPiece, Shape(6));
    EXPECT_EQ(f.rules.workPiece, Shape(6)) << "the preview is drawn from workPiece";
    EXPECT_EQ(f.rules.score, 0);
    EXPECT_EQ(f.rules.lines, 0);
    EXPECT_EQ(f.rules.pieceX, 4);
    // At offset -4 the matrix covers rows -3 to 0, so the first piece starts wholly above the
    // well, unlike later pieces, which enter at offset 0.
    EXPECT_EQ(f.rules.pieceY, -4);
    // StartGame leaves the previous position alone, so 3 and 16 survive from the finished game.
    EXPECT_EQ(f.rules.prevX, 3);
    EXPECT_EQ(f.rules.prevY, 16);
    EXPECT_TRUE(f.rules.gameActive);
    EXPECT_EQ(OccupiedCells(f.rules.well), 10);
    EXPECT_EQ(RowText(f.rules.well, 24), "7777777777");
    EXPECT_EQ(f.presentation.calls, (std::vector<Call>{Call::DrawNextPiece, Call::DrawWell}));
    ASSERT_EQ(f.presentation.drawnWells.size(), 1u);
    // The drawn well equals the final one, so the reset has to come before the draw.
    EXPECT_EQ(f.presentation.drawnWells[0], f.rules.well);
    EXPECT_EQ(f.clock.reads, 2);
}

}  // namespace
