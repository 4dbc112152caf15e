// Placement of the falling piece, the walls, the moves and turns, and the drop.
#include <gtest/gtest.h>

#include <climits>

#include "tests/rules/RulesTestSupport.h"

namespace {

using namespace rules_test;

// Four cells in matrix column 1: at offset x, y it takes well column x, rows y + 1 to y + 4. The
// flat Shape(1) has its four cells in matrix row 4 and so lies in row y + 4.
const TPieceMatrix kUpright1 = MatrixFromText({"1...", "1...", "1...", "1..."});

TEST(Placement, StoresAndTestsOnlyTheCellsInsideTheWell) {
    struct Case {
        TPieceMatrix piece;
        int x, y;
        int cellsInside;
    };
    // Matrix cell (i, j) belongs to column x + i - 1 and row y + j. Shape 1 at x = -1 covers
    // columns -1 to 2, of which two are inside; at y = 20 it lies in row 24, and at y = 21 it is
    // below the well. With INT_MAX these sums leave the int range, and such cells must count as
    // outside.
    const Case cases[] = {
            {Shape(1), 4, 10, 4},
            {Shape(1), -1, 10, 2},
            {Shape(1), 8, 10, 3},
            {Shape(1), 4, 20, 4},
            {Shape(1), 4, 21, 0},
            {Shape(1), 4, -4, 0},
            {kUpright1, 10, -2, 2},
            {kUpright1, 0, 5, 0},
            {kUpright1, 11, 5, 0},
            {Shape(4), 4, -3, 3},
            {Shape(4), INT_MAX, INT_MAX, 0},
            {Shape(4), INT_MIN, INT_MIN, 0},
            {Shape(4), INT_MAX, 5, 0},
            {Shape(4), 4, INT_MIN, 0},
    };
    for (const Case& c : cases) {
        const std::string where = std::to_string(c.x) + "," + std::to_string(c.y);
        RulesFixture f;
        f.rules.currentPiece = c.piece;
        // Cells outside the well are no obstacle, so a piece fits even where none of it is inside.
        // PieceFits alone therefore does not hold a piece between the walls; the moves need a
        // limit of their own.
        EXPECT_TRUE(f.rules.PieceFits(c.x, c.y)) << where;
        f.rules.StampPiece(c.x, c.y);
        EXPECT_EQ(OccupiedCells(f.rules.well), c.cellsInside) << where;
        f.rules.ErasePiece(c.x, c.y);
        EXPECT_EQ(OccupiedCells(f.rules.well), 0) << where;

        // The reverse check in a completely occupied well: one cell inside is enough to refuse the
        // piece, and ErasePiece must clear exactly the cells inside and leave their neighbours
        // grey.
        f.rules.well.bytes.fill(kGrey);
        EXPECT_EQ(f.rules.PieceFits(c.x, c.y), c.cellsInside == 0) << where;
        f.rules.ErasePiece(c.x, c.y);
        EXPECT_EQ(OccupiedCells(f.rules.well), 240 - c.cellsInside) << where;
        EXPECT_TRUE(f.presentation.calls.empty());
    }
}

TEST(Placement, OnlyThePiecesOwnCellsAreTested) {
    RulesFixture f;
    f.rules.currentPiece = Shape(4);  // .X.. over XXX.
    // At offset 4, 10 the bump is at column 5 of row 13. Columns 4 and 6 of that row fall inside
    // the 4 by 4 matrix but on empty matrix cells, so they must not block.
    SetRow(f.rules.well, 13, "...7.7....");
    SetRow(f.rules.well, 14, ".......7..");
    EXPECT_TRUE(f.rules.PieceFits(4, 10)) << "cells beside the bump and right of the base are free to be occupied";
    f.rules.well.Cell(5, 13) = 2;
    EXPECT_FALSE(f.rules.PieceFits(4, 10));
}

TEST(Moves, StopAtTheWalls) {
    for (int shape = 1; shape <= 7; ++shape) {
        for (const bool upright : {false, true}) {
            RulesFixture f;
            f.rules.ResetWell();
            f.rules.workPiece = Shape(shape);
            if (upright) {
                f.rules.RotateMatrix();
            }
            f.rules.currentPiece = f.rules.workPiece;
            // The last column a piece may start in: a flat line is 4 wide and stops at 7, covering
            // columns 7 to 10, while the upright line is 1 wide and reaches 10.
            const int rightmost = 11 - f.rules.PieceWidth();
            for (const bool right : {false, true}) {
                const int wall = right ? rightmost : 1;
                // Clears the cells left from the other direction, which would otherwise stand in
                // the well as an obstacle.
                f.rules.ResetWell();
                PlaceFalling(f.rules, f.rules.currentPiece, wall, 10);
                const TWell before = f.rules.well;
                right ? f.rules.MoveRight() : f.rules.MoveLeft();
                EXPECT_EQ(f.rules.pieceX, wall) << "shape " << shape << (upright ? " upright" : " flat");
                EXPECT_EQ(f.rules.prevX, wall);
                // A refused move must put the piece back exactly as it was, even if it was erased
                // for the test.
                EXPECT_EQ(f.rules.well, before);
            }
            // Away from the walls the piece does move, and only its own cells move with it.
            f.rules.ResetWell();
            PlaceFalling(f.rules, f.rules.currentPiece, 2, 10);
            f.rules.MoveRight();
            EXPECT_EQ(f.rules.pieceX, 3) << "shape " << shape;
            // A second well has the piece placed directly at column 3. Comparing whole wells shows
            // that the old cells were cleared and the new ones written, with nothing else changed.
            RulesFixture reference;
            reference.rules.ResetWell();
            PlaceFalling(reference.rules, f.rules.currentPiece, 3, 10);
            EXPECT_EQ(f.rules.well, reference.rules.well) << "shape " << shape;
            EXPECT_TRUE(f.presentation.calls.empty());
        }
    }
}

TEST(Moves, SidewaysIntoAnObstacleIsRefusedAndNeverLands) {
    struct Case {
        bool right;
        int obstacleColumn;
        int expectedX;
    };
    // Shape 2 (..X. over XXX.) at column 4, bottom row 23, resting on the floor.
    for (const Case c : {Case{false, 3, 4}, Case{false, 2, 3}, Case{true, 7, 4}, Case{true, 8, 5}}) {
        RulesFixture f;
        f.rules.ResetWell();
        f.rules.nextPiece = Shape(6);
        f.rules.well.Cell(c.obstacleColumn, 23) = 5;
        PlaceFalling(f.rules, Shape(2), 4, 19);
        c.right ? f.rules.MoveRight() : f.rules.MoveLeft();
        EXPECT_EQ(f.rules.pieceX, c.expectedX) << (c.right ? "right" : "left") << " past " << c.obstacleColumn;
        EXPECT_EQ(f.rules.pieceY, 19);
        EXPECT_EQ(f.rules.well.Cell(c.obstacleColumn, 23), 5);
        // Ten floor cells, the obstacle and the four cells of the piece: nothing was overwritten
        // or left behind.
        EXPECT_EQ(OccupiedCells(f.rules.well), 10 + 1 + 4);
        // A landing would have made nextPiece current and asked for a new preview, so both must be
        // unchanged even though the piece rests on the floor.
        EXPECT_EQ(f.rules.nextPiece, Shape(6)) << "no landing";
        EXPECT_TRUE(f.presentation.calls.empty());
    }
}

TEST(StepDown, FallsOneRowOrLandsWhereItRests) {
    RulesFixture f({CounterForShape(3)});
    f.rules.ResetWell();
    f.rules.nextPiece = Shape(5);
    PlaceFalling(f.rules, Shape(4), 2, 17);
    f.rules.StepDown();
    EXPECT_EQ(f.rules.prevY, 17);
    EXPECT_EQ(f.rules.pieceY, 18);
    // The bump was in row 20 at offset 17, so an empty row here shows that the old position was
    // erased before the new one was written.
    EXPECT_EQ(RowText(f.rules.well, 20), "..........");
    EXPECT_EQ(RowText(f.rules.well, 21), "..4.......");
    EXPECT_EQ(RowText(f.rules.well, 22), ".444......");
    f.rules.StepDown();
    EXPECT_EQ(f.rules.pieceY, 19);
    EXPECT_TRUE(f.presentation.calls.empty());

    f.rules.StepDown();  // rests on the floor: lands at once
    EXPECT_EQ(RowText(f.rules.well, 22), "..4.......");
    EXPECT_EQ(RowText(f.rules.well, 23), ".444......");
    // Landing passes the queued piece on: nextPiece becomes current, and the newly drawn piece
    // goes into both nextPiece and workPiece, from which the preview is drawn.
    EXPECT_EQ(f.rules.currentPiece, Shape(5));
    EXPECT_EQ(f.rules.nextPiece, Shape(3));
    EXPECT_EQ(f.rules.workPiece, Shape(3));
    EXPECT_EQ(f.rules.pieceX, 4);
    EXPECT_EQ(f.rules.pieceY, 0);
    EXPECT_EQ(OccupiedCells(f.rules.well), 14) << "the new piece is not written at the entry";
    // With no full row, the landing itself asks for the preview and nothing more; the rules do not
    // redraw the well here.
    EXPECT_EQ(f.presentation.calls, std::vector<Call>{Call::DrawNextPiece});
}

TEST(RotateCurrent, KeepsTheBottomRowAndLeftColumnAndIsPushedOffTheRightWall) {
    struct Case {
        const char* name;
        TPieceMatrix piece;
        int x;
        int obstacleColumn, obstacleRow;  // column 0 for none
        int expectedX;
        bool turned;
    };
    // At offset 15 the bottom matrix row is well row 19. The upright line in column 10 becomes
    // four wide and is pushed to column 7, so a cell in any of columns 7 to 10 of row 19 can
    // refuse it. Shape 4 turned stands three cells high in column 3, rows 17 to 19, and hits the
    // cell at row 17.
    const Case cases[] = {
            {"shape 4 in the open", Shape(4), 3, 0, 0, 3, true},
            {"upright line at the right wall", kUpright1, 10, 0, 0, 7, true},
            {"upright line, column 7 taken", kUpright1, 10, 7, 19, 10, false},
            {"upright line, column 9 taken", kUpright1, 10, 9, 19, 10, false},
            {"shape 4 turned into a cell", Shape(4), 3, 3, 17, 3, false},
    };
    for (const Case& c : cases) {
        RulesFixture f;
        f.rules.ResetWell();
        if (c.obstacleColumn != 0) {
            f.rules.well.Cell(c.obstacleColumn, c.obstacleRow) = 6;
        }
        PlaceFalling(f.rules, c.piece, c.x, 15);
        f.rules.workPiece = c.piece;
        f.rules.RotateMatrix();
        const TPieceMatrix turned = f.rules.workPiece;
        // RotateMatrix was used only to learn the expected result. Emptying workPiece afterwards
        // makes sure that the later check sees what RotateCurrent wrote itself.
        f.rules.workPiece = TPieceMatrix{};

        f.rules.RotateCurrent();
        // A refused turn must also undo the push from the wall: the blocked line is back at column
        // 10, not left at 7.
        EXPECT_EQ(f.rules.pieceX, c.expectedX) << c.name;
        EXPECT_EQ(f.rules.pieceY, 15) << c.name;
        EXPECT_EQ(f.rules.currentPiece, c.turned ? turned : c.piece) << c.name;
        EXPECT_EQ(f.rules.workPiece, turned) << c.name << ": workPiece holds the turned matrix either way";
        RulesFixture reference;
        reference.rules.ResetWell();
        if (c.obstacleColumn != 0) {
            reference.rules.well.Cell(c.obstacleColumn, c.obstacleRow) = 6;
        }
        PlaceFalling(reference.rules, f.rules.currentPiece, c.expectedX, 15);
        EXPECT_EQ(f.rules.well, reference.rules.well) << c.name;
        EXPECT_TRUE(f.presentation.calls.empty()) << c.name;
    }
}

TEST(RotateCurrent, FlatLineTurnedAtTheRightWallLiesInColumnsSevenToTen) {
    RulesFixture f;
    f.rules.ResetWell();
    PlaceFalling(f.rules, kUpright1, 10, 15);
    f.rules.RotateCurrent();
    // The line stood in rows 16 to 19. Only its bottom row is kept by the turn, so the three above
    // must be cleared.
    for (int row = 16; row <= 18; ++row) {
        EXPECT_EQ(RowText(f.rules.well, row), "..........");
    }
    EXPECT_EQ(RowText(f.rules.well, 19), "......1111");
}

TEST(HardDrop, SearchesDownFromOffsetTwoAndStopsOnTheOverhang) {
    RulesFixture f;
    f.rules.ResetWell();
    SetRow(f.rules.well, 10, "333.......");
    // The search starts from the top and not from the piece, so the piece goes up. Row 10 blocks
    // it from offset 6 on, and offset 5 puts the base in row 9. The piece must be erased from rows
    // 18 and 19 as well.
    PlaceFalling(f.rules, Shape(2), 1, 15);  // slid in under the overhang
    f.rules.HardDrop();
    EXPECT_EQ(RowText(f.rules.well, 8), "..2.......");
    EXPECT_EQ(RowText(f.rules.well, 9), "222.......");
    EXPECT_EQ(RowText(f.rules.well, 10), "333.......");
    EXPECT_EQ(RowText(f.rules.well, 18), "..........");
    EXPECT_EQ(RowText(f.rules.well, 19), "..........");
    EXPECT_EQ(f.rules.pieceY, 0) << "landed: the next piece is at the entry";
    EXPECT_EQ(f.presentation.Count(Call::DrawNextPiece), 1);
}

TEST(HardDrop, LandsOnTheStackFromAboveTheWell) {
    RulesFixture f;
    f.rules.ResetWell();
    SetRow(f.rules.well, 21, "...7......");
    PlaceFalling(f.rules, Shape(6), 2, -4);
    f.rules.HardDrop();
    // Column 4 of row 21 stops the lower half of the shape in row 20, which is offset 16. Starting
    // at offset -4 makes no difference to the search.
    EXPECT_EQ(RowText(f.rules.well, 19), ".66.......");
    EXPECT_EQ(RowText(f.rules.well, 20), "..66......");
    EXPECT_EQ(RowText(f.rules.well, 21), "...7......");
}

TEST(HardDrop, WritesAtOffsetOneOverTheStackWhenOffsetTwoDoesNotFit) {
    struct Case {
        const char* name;
        TPieceMatrix piece;
        bool endsGame;
    };
    // When offset 2 is already blocked, the result is 2 - 1 = 1, which is not tested for free
    // cells. The flat line then lies in row 5, below the top zone; the upright one reaches rows 2
    // and 3 and ends the game.
    for (const Case& c :
         {Case{"flat line, row 5 only", Shape(1), false}, Case{"upright line, rows 2 to 5", kUpright1, true}}) {
        RulesFixture f;
        f.rules.ResetWell();
        f.rules.gameActive = true;
        SetRow(f.rules.well, 6, "...5......");  // blocks offset 2 for both
        SetRow(f.rules.well, 5, "...3.3....");  // lies under offset 1 and is overwritten
        PlaceFalling(f.rules, c.piece, 4, 12);
        f.rules.HardDrop();
        EXPECT_EQ(f.rules.well.Cell(4, 5), 1) << c.name;
        EXPECT_EQ(f.rules.well.Cell(4, 6), 5) << c.name;
        EXPECT_EQ(f.rules.gameActive, !c.endsGame) << c.name;
        EXPECT_EQ(f.presentation.Count(Call::ShowGameOverMessage), c.endsGame ? 1 : 0) << c.name;
        // Row 5 can be compared as a whole only while the game goes on, since the end of a game
        // fills the empty cells with grey.
        if (!c.endsGame) {
            EXPECT_EQ(RowText(f.rules.well, 5), "...1111...") << c.name;
        }
    }
}

TEST(HardDrop, ReturnsInAWellWithoutAFloor) {
    RulesFixture f;
    f.rules.currentPiece = Shape(1);
    f.rules.pieceX = 1;
    f.rules.HardDrop();
    // With nothing to stop it, the piece ends at offset 20, in row 24. The search needs this
    // limit: below the well PieceFits accepts everything and would never end it.
    EXPECT_EQ(RowText(f.rules.well, 24), "1111......");
    EXPECT_EQ(OccupiedCells(f.rules.well), 4);
}

TEST(FirstPiece, MovesAndTurnsAboveTheWellByItsCellsInsideAlone) {
    RulesFixture f;
    f.rules.ResetWell();
    SetRow(f.rules.well, 3, "7777777777");
    f.rules.currentPiece = kUpright1;
    f.rules.pieceX = 5;
    f.rules.pieceY = -4;  // wholly above: nothing of it is stored or tested
    f.rules.MoveLeft();
    EXPECT_EQ(f.rules.pieceX, 4);
    // The line is still above the well, so the full row 3 cannot refuse the turn. The second turn
    // below makes it upright again.
    f.rules.RotateCurrent();
    EXPECT_EQ(f.rules.currentPiece, Shape(1));
    EXPECT_EQ(f.rules.pieceX, 4);
    f.rules.RotateCurrent();
    f.rules.pieceY = -2;  // rows 1 and 2 inside, row 3 below it untouched
    // The offset was changed by hand, so the piece has to be written to the well before the move
    // erases and rewrites it. Its other two cells lie in rows -1 and 0 and are not stored.
    f.rules.StampPiece(4, -2);
    f.rules.MoveLeft();
    EXPECT_EQ(f.rules.pieceX, 3);
    EXPECT_EQ(RowText(f.rules.well, 1), "..1.......");
    EXPECT_EQ(RowText(f.rules.well, 2), "..1.......");
    EXPECT_EQ(RowText(f.rules.well, 3), "7777777777");
    f.rules.well.Cell(2, 1) = 4;
    f.rules.MoveLeft();
    EXPECT_EQ(f.rules.pieceX, 3) << "a cell inside the well blocks";
}

TEST(Entry, FirstMoveClearsWhatLiesUnderTheShapeAtTheEntryPosition) {
    RulesFixture f;
    f.rules.ResetWell();
    SetRow(f.rules.well, 4, "2..22.....");
    f.rules.currentPiece = Shape(1);
    f.rules.pieceX = 4;
    f.rules.pieceY = 0;
    f.rules.StepDown();
    // The new piece is not written on entering, so its first move erases cells that belong to the
    // stack. The line covers columns 4 to 7: the cells in 4 and 5 go, while the one in column 1
    // stays.
    EXPECT_EQ(RowText(f.rules.well, 4), "2.........");
    EXPECT_EQ(RowText(f.rules.well, 5), "...1111...");
}

TEST(Entry, APieceThatCannotLeaveTheEntryLandsThereAndOnlyTallOnesEndTheGame) {
    for (int shape = 1; shape <= 7; ++shape) {
        // Shapes 1 and 7 use matrix row 4 alone and land in row 4, just below the top zone. The
        // others also have cells in matrix row 3, which fall in well row 3 and end the game.
        const bool flat = shape == 1 || shape == 7;
        RulesFixture f({CounterForShape(7)});
        f.rules.ResetWell();
        f.rules.gameActive = true;
        SetRow(f.rules.well, 5, "...7777...");
        f.rules.currentPiece = Shape(shape);
        f.rules.nextPiece = Shape(7);
        f.rules.pieceX = 4;
        f.rules.pieceY = 0;
        f.rules.StepDown();
        EXPECT_EQ(f.rules.gameActive, flat) << "shape " << shape;
        EXPECT_EQ(f.presentation.Count(Call::ShowGameOverMessage), flat ? 0 : 1) << "shape " << shape;
        if (!flat) {
            continue;
        }
        EXPECT_EQ(RowText(f.rules.well, 4), shape == 1 ? "...1111..." : "...7......");
        EXPECT_EQ(f.rules.pieceY, 0);
        // The next piece enters at the same place, over the one that landed there.
        f.rules.StepDown();
        // The single cell of shape 7 first erases column 4 of the landed line, cannot go down, and
        // is written in its place, so the 1 there becomes a 7. Both steps were landings, hence the
        // two previews.
        EXPECT_EQ(RowText(f.rules.well, 4), shape == 1 ? "...7111..." : "...7......") << "shape " << shape;
        EXPECT_TRUE(f.rules.gameActive);
        EXPECT_EQ(f.presentation.Count(Call::DrawNextPiece), 2);
    }
}

}  // namespace
