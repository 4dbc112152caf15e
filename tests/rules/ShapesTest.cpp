// The seven shapes, their random choice, the quarter turn and the width of the falling piece.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>

#include "tests/rules/RulesTestSupport.h"

namespace {

using namespace rules_test;

// Checks how a clock reading becomes a shape and how that shape turns. GeneratePiece reseeds from
// the clock, draws once and writes the shape into workPiece, and RotateMatrix turns workPiece in
// place. PieceWidth measures currentPiece instead, so a case that wants the width of a turned
// piece has to copy it across first. Many grids are compared through MatrixText, which makes a
// failure print them row by row.
TEST(GeneratePiece, GivesTheShapeOfTheClockReadingAndNothingElse) {
    // Two readings worked by hand, then one reading found for each shape.
    struct Case {
        std::uint32_t reading;
        int shape;
    };
    // Reading 0 steps to 1, and 1 * 7 / 2^32 draws 0, so shape 1; 0xFFFFFFFF steps to 4160191484,
    // which draws 6, so shape 7.
    std::vector<Case> cases{{0u, 1}, {0xFFFFFFFFu, 7}};
    for (int shape = 1; shape <= 7; ++shape) {
        cases.push_back({CounterForShape(shape), shape});
    }
    for (const Case c : cases) {
        RulesFixture f({c.reading});
        // Leftovers of a turned piece and of junk codes must not survive.
        f.rules.workPiece = MatrixFromText({"3...", "33..", "3...", "...9"});
        // An arbitrary earlier seed that the reseeding has to replace; if it survived, the seed
        // check below would fail.
        f.random.seed = 0x5555u;
        f.rules.GeneratePiece();
        EXPECT_EQ(MatrixText(f.rules.workPiece), MatrixText(Shape(c.shape))) << "reading " << c.reading;
        EXPECT_EQ(f.clock.reads, 1) << "reseeded on every call";
        // The seed stands exactly one step past the reading, so a piece costs a single draw.
        EXPECT_EQ(f.random.seed, c.reading * 134775813u + 1u);
        EXPECT_TRUE(f.presentation.calls.empty());
    }
}

TEST(GeneratePiece, ReseedsOnEveryCallSoTheSameReadingGivesTheSameShape) {
    const std::uint32_t reading = CounterForShape(5);
    // The scripted clock repeats its last counter, so all three calls read the same value. Without
    // the reseeding the seed would step on from call to call, and the shape could change.
    RulesFixture f({reading});
    for (int call = 0; call < 3; ++call) {
        f.rules.GeneratePiece();
        EXPECT_EQ(f.rules.workPiece, Shape(5)) << "call " << call;
    }
    EXPECT_EQ(f.clock.reads, 3);
}

TEST(GeneratePiece, DrawsEveryShapeAboutEquallyOften) {
    constexpr int kDraws = 70'000;
    std::mt19937 readings(2024);
    std::vector<std::uint32_t> script(kDraws);
    for (std::uint32_t& reading : script) {
        reading = static_cast<std::uint32_t>(readings());
    }
    // One reading per piece gives each draw its own seed, and the fixed mt19937 seed makes the
    // counts the same on every run.
    RulesFixture f(script);
    std::array<int, 8> counts{};
    for (int i = 0; i < kDraws; ++i) {
        f.rules.GeneratePiece();
        std::uint8_t code = 0;
        // Empty cells are 0, so the largest cell is the shape's code; the comparison with
        // Shape(code) then rules out mixed codes and misplaced cells.
        for (const std::uint8_t cell : f.rules.workPiece.bytes) {
            code = std::max(code, cell);
        }
        // Must stop the test before the code is used: Shape subtracts 1 from it to index a table
        // of seven, and counts has no slot above 7.
        ASSERT_TRUE(code >= 1 && code <= 7);
        ASSERT_EQ(f.rules.workPiece, Shape(code));
        ++counts[code];
    }
    // 10,000 expected each; the standard deviation is about 93.
    for (int shape = 1; shape <= 7; ++shape) {
        // 600 is more than six standard deviations, so only a real bias in the draw would exceed
        // it.
        EXPECT_NEAR(counts[shape], kDraws / 7, 600) << "shape " << shape;
    }
}

TEST(RotateMatrix, FourTurnsRestoreEveryShapeAndTwoRestoreTheSymmetricOnes) {
    struct Case {
        int shape;
        bool twoTurnsRestore;
        int widthFlat, widthTurned;
    };
    for (const Case c : {Case{1, true, 4, 1}, Case{2, false, 3, 2}, Case{3, false, 3, 2}, Case{4, false, 3, 2},
                         Case{5, true, 3, 2}, Case{6, true, 3, 2}, Case{7, true, 1, 1}}) {
        RulesFixture f;
        const TPieceMatrix original = Shape(c.shape);
        f.rules.workPiece = original;
        for (int turn = 1; turn <= 4; ++turn) {
            f.rules.RotateMatrix();
            const TPieceMatrix& turned = f.rules.workPiece;
            // Each turn has to leave the piece touching column 1 and row 4 again, since PieceWidth
            // counts from column 1.
            EXPECT_EQ(PieceMatrixFault(turned), "") << "shape " << c.shape << " turn " << turn;
            EXPECT_EQ(CellsWithCode(turned, static_cast<std::uint8_t>(c.shape)), c.shape == 7 ? 1 : 4)
                    << "cells and code kept, shape " << c.shape;
            f.rules.currentPiece = turned;
            // Odd turns stand the piece on its side and even turns lay it flat: shape 1 measures
            // 1, 4, 1, 4 over the four turns.
            EXPECT_EQ(f.rules.PieceWidth(), turn % 2 == 0 ? c.widthFlat : c.widthTurned)
                    << "shape " << c.shape << " turn " << turn;
            if (turn == 2) {
                EXPECT_EQ(turned == original, c.twoTurnsRestore) << "shape " << c.shape;
            }
            if (c.shape == 7) {
                EXPECT_EQ(turned, original);
            }
        }
        EXPECT_EQ(MatrixText(f.rules.workPiece), MatrixText(original)) << "shape " << c.shape;
    }
}

TEST(RotateMatrix, TurnsClockwiseAboutTheBottomLeftCorner) {
    struct Case {
        int shape;
        std::vector<std::array<const char*, 4>> turns;
    };
    // Shape 4 shows the direction: its bump points up at first, then right, down and left. Shapes
    // 1 and 5 are back at their start after two turns, so their lists end there.
    const std::vector<Case> cases{
            {1, {{"1...", "1...", "1...", "1..."}, {"....", "....", "....", "1111"}}},
            {4,
             {{"....", "4...", "44..", "4..."},
              {"....", "....", "444.", ".4.."},
              {"....", ".4..", "44..", ".4.."},
              {"....", "....", ".4..", "444."}}},
            {5, {{"....", "5...", "55..", ".5.."}, {"....", "....", ".55.", "55.."}}},
            {2, {{"....", "2...", "2...", "22.."}}},
    };
    for (const Case& c : cases) {
        RulesFixture f;
        f.rules.workPiece = Shape(c.shape);
        // The matrix is not reset between turns, so each expected grid follows from the one before
        // it.
        for (std::size_t turn = 0; turn < c.turns.size(); ++turn) {
            f.rules.RotateMatrix();
            EXPECT_EQ(MatrixText(f.rules.workPiece), MatrixText(MatrixFromText(c.turns[turn])))
                    << "shape " << c.shape << " after " << turn + 1 << " turns";
        }
    }
}

TEST(RotateMatrix, ReturnsOnAnEmptyMatrix) {
    RulesFixture f;
    // With no occupied cell there is nothing to bring to the corner, and the call must still come
    // back with the grid unchanged.
    f.rules.RotateMatrix();
    EXPECT_EQ(f.rules.workPiece, TPieceMatrix{});
}

TEST(PieceWidth, IsTheRightmostOccupiedColumn) {
    struct Case {
        std::array<const char*, 4> rows;
        int width;
    };
    // An empty matrix has width 1, not 0. Gaps count towards the width: cells in columns 1 and 3
    // alone give 3, whichever rows they are in.
    for (const Case& c : {Case{{"....", "....", "....", "...."}, 1}, Case{{"1...", "1...", "1...", "1..."}, 1},
                          Case{{"...3", "....", "....", "3..."}, 4}, Case{{"....", "..2.", "....", "2..."}, 3},
                          Case{{"....", "....", ".6..", "6..."}, 2}}) {
        RulesFixture f;
        f.rules.currentPiece = MatrixFromText(c.rows);
        f.rules.workPiece = Shape(1);  // the width is the falling piece's, not workPiece's
        EXPECT_EQ(f.rules.PieceWidth(), c.width) << MatrixText(f.rules.currentPiece);
    }
}

}  // namespace
