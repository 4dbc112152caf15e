// Hundreds of whole games played by random keys and gravity ticks, every invariant checked after every
// operation, and not one allocation made by the rules. This binary counts its own allocations.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <new>
#include <ostream>
#include <random>
#include <string>

#include "rules/GameRules.h"
#include "tests/rules/RulesTestSupport.h"

namespace {
// Initialised before any code runs, so allocations made while other globals are constructed are
// counted correctly too.
std::size_t allocationCount = 0;
}

// Replaces the global operator for the whole binary, the test library included. malloc(0) may
// return null, which would look like a failure, so a request for 0 bytes is raised to 1.
void* operator new(std::size_t size) {
    ++allocationCount;
    if (void* block = std::malloc(size == 0 ? 1 : size)) {
        return block;
    }
    throw std::bad_alloc();
}
// Passes through the single-object form, so an array allocation is counted once.
void* operator new[](std::size_t size) {
    return ::operator new(size);
}
// Memory comes from malloc and has to go back through free. All four forms are replaced so that no
// block reaches a different deallocator.
void operator delete(void* block) noexcept {
    std::free(block);
}
void operator delete[](void* block) noexcept {
    std::free(block);
}
void operator delete(void* block, std::size_t) noexcept {
    std::free(block);
}
void operator delete[](void* block, std::size_t) noexcept {
    std::free(block);
}

namespace {

using namespace rules_test;

// Indexed by the rows removed in one landing. Callers must treat more than five as 0 points before
// they index.
constexpr std::array<std::int32_t, 6> kPoints{0, 50, 125, 312, 782, 1956};

// Clock readings from the game's own seeded sequence.
class SequenceClock final : public Clock {
public:
    explicit SequenceClock(std::mt19937& sequence) : sequence_(sequence) {}
    // Takes numbers from the same generator as the player, so one seed fixes the pieces as well as
    // the keys. An extra draw anywhere changes every game that follows it.
    std::uint32_t ReadCounter() override { return static_cast<std::uint32_t>(sequence_()); }

private:
    std::mt19937& sequence_;
};

// An independent model of where a landing writes the piece, to count the full rows it leaves.
class LandingModel {
public:
    // The well and piece are copied, so erasing and stamping in the model never touch the running
    // game.
    LandingModel(const TWell& well, const TPieceMatrix& piece) : well_(well), piece_(piece) {}

    void Erase(const int x, const int y) {
        Visit(x, y, [](std::uint8_t& cell, std::uint8_t) { cell = 0; });
    }
    void Stamp(const int x, const int y) {
        Visit(x, y, [](std::uint8_t& cell, const std::uint8_t code) { cell = code; });
    }
    // Cells outside the well are skipped by Visit and so count as free, the same rule that
    // PieceFits follows.
    bool Fits(const int x, const int y) {
        bool fits = true;
        Visit(x, y, [&fits](std::uint8_t& cell, std::uint8_t) { fits = fits && cell == 0; });
        return fits;
    }
    // Every cell of the piece inside the well is occupied, by the piece's own code when exact.
    bool Holds(const int x, const int y, const bool exact) {
        bool holds = true;
        Visit(x, y, [&](std::uint8_t& cell, const std::uint8_t code) {
            holds = holds && cell != 0 && (!exact || cell == code);
        });
        return holds;
    }
    static bool AllGrey(const TWell& well, const int row) {
        for (int column = 1; column <= 10; ++column) {
            if (well.Cell(column, row) != 7) {
                return false;
            }
        }
        return true;
    }
    // Empty cells with an occupied cell straight above them: holes the stack has built over.
    int CoveredGaps() const {
        // Only the gap straight below an occupied cell counts: a cell in row 20 over empty rows 21
        // to 23 adds one, not three.
        int gaps = 0;
        for (int column = 1; column <= 10; ++column) {
            for (int row = 2; row <= 23; ++row) {
                gaps += well_.Cell(column, row) == 0 && well_.Cell(column, row - 1) != 0 ? 1 : 0;
            }
        }
        return gaps;
    }
    // Stops at row 23, since the floor in row 24 is always full during a game and would add one to
    // each count.
    int FullRows() const {
        int full = 0;
        for (int row = 1; row <= 23; ++row) {
            int cells = 0;
            for (int column = 1; column <= 10; ++column) {
                cells += well_.Cell(column, row) != 0 ? 1 : 0;
            }
            full += cells == 10 ? 1 : 0;
        }
        return full;
    }

private:
    template <typename F>
    void Visit(const int x, const int y, F f) {
        // Matrix cell (i, j) maps to column x + i - 1 and row y + j, so cell (1, 4) at the entry
        // offset 4, 0 is column 4 of row 4. The callback gets the well cell by reference and may
        // change it.
        for (int i = 1; i <= 4; ++i) {
            for (int j = 1; j <= 4; ++j) {
                const int column = x + i - 1;
                const int row = y + j;
                if (piece_.Cell(i, j) != 0 && column >= 1 && column <= 10 && row >= 1 && row <= 24) {
                    f(well_.Cell(column, row), piece_.Cell(i, j));
                }
            }
        }
    }
    TWell well_;
    TPieceMatrix piece_;
};

// Names the operation in a failure message; formatted only when a check fails.
struct Where {
    int game, op;
};
std::ostream& operator<<(std::ostream& out, const Where& where) {
    return out << "game " << where.game << " operation " << where.op;
}

enum class Op { StepDown, MoveLeft, MoveRight, RotateCurrent, HardDrop, FillTestPattern };

Op RandomOp(std::mt19937& sequence) {
    // The limits give StepDown 42 percent, each sideways move and the turn 18, HardDrop 3.8 and
    // the test pattern 0.2. RandomPlayer calls this for 5 percent of its operations, so the
    // pattern comes about once in 10,000.
    const std::uint32_t roll = sequence() % 1000;
    if (roll < 420) {
        return Op::StepDown;
    }
    if (roll < 600) {
        return Op::MoveLeft;
    }
    if (roll < 780) {
        return Op::MoveRight;
    }
    if (roll < 960) {
        return Op::RotateCurrent;
    }
    if (roll < 998) {
        return Op::HardDrop;
    }
    return Op::FillTestPattern;
}

// A player of varying care: for each piece it mostly aims at the place that removes the most rows and lies
// lowest, sometimes at a random place, more often as the game goes on, and it hits stray keys in between.
class RandomPlayer {
public:
    explicit RandomPlayer(std::mt19937& sequence) : sequence_(sequence) {}

    void NewGame() { landings_ = 0; }

    // Must be called after a piece comes in and before its first move. The piece is not in the
    // well yet, so the search below can try places without erasing it first.
    void NewPiece(const GameRules& rules) {
        ++landings_;
        turnsLeft_ = static_cast<int>(sequence_() % 4);
        targetX_ = 1 + static_cast<int>(sequence_() % 10);
        // The chance to keep the random target is landings_ / 300: one in ten for the 30th piece,
        // and certain from the 300th on. Play therefore gets worse until the stack reaches the
        // top.
        if (static_cast<int>(sequence_() % 300) < landings_) {
            return;
        }
        TPieceMatrix turned = rules.currentPiece;
        // A place needs a merit of at least 0 to be chosen. If so many gaps are covered that all
        // places fall below that, the random target drawn above stays.
        int best = -1;
        for (int turns = 0; turns < 4; ++turns) {
            for (int x = 1; x <= 11 - Width(turned); ++x) {
                LandingModel model(rules.well, turned);
                int y = 2;
                // The same search as a hard drop: y stops at the first offset that does not fit,
                // and the piece rests at y - 1, which is 1 when even offset 2 is blocked.
                while (y <= 20 && model.Fits(x, y)) {
                    ++y;
                }
                model.Stamp(x, y - 1);
                // On the floor y is 20, so two covered gaps and no full row give 80 - 12 = 68,
                // plus 0 to 2 to vary equal places. A full row's 100 outweighs any difference in
                // height, which is at most (21 - 2) * 4 = 76.
                const int merit =
                        model.FullRows() * 100 + y * 4 - model.CoveredGaps() * 6 + static_cast<int>(sequence_() % 3);
                if (merit > best) {
                    best = merit;
                    turnsLeft_ = turns;
                    targetX_ = x;
                }
            }
            turned = Turned(turned);
        }
    }

    Op Next(const GameRules& rules) {
        if (sequence_() % 100 < 5) {
            return RandomOp(sequence_);
        }
        if (turnsLeft_ > 0) {
            // Counted down whether or not the turn succeeds, so a refused turn is not tried for
            // ever.
            --turnsLeft_;
            return Op::RotateCurrent;
        }
        if (rules.pieceX > targetX_) {
            return Op::MoveLeft;
        }
        // A random target may lie beyond the reach of the piece: with target 10, a flat line can
        // get no further than 7. Without the second test the player would keep pressing right at
        // the wall. If the stack is in the way, the key is repeated until a stray operation
        // changes the position.
        if (rules.pieceX < targetX_ && rules.pieceX < 11 - rules.PieceWidth()) {
            return Op::MoveRight;
        }
        return sequence_() % 8 == 0 ? Op::HardDrop : Op::StepDown;
    }

private:
    // Finds the rightmost matrix column in use. This is the width only because the pieces start in
    // matrix column 1, which Turned keeps true.
    static int Width(const TPieceMatrix& matrix) {
        for (int column = 4; column >= 2; --column) {
            for (int row = 1; row <= 4; ++row) {
                if (matrix.Cell(column, row) != 0) {
                    return column;
                }
            }
        }
        return 1;
    }
    // A quarter turn clockwise, back down to row 4.
    static TPieceMatrix Turned(const TPieceMatrix& matrix) {
        TPieceMatrix turned;
        for (int column = 1; column <= 4; ++column) {
            for (int row = 1; row <= 4; ++row) {
                // Row 4 becomes column 1, so a piece resting on the bottom row is still at the
                // left edge after the turn. The flat line in row 4 becomes column 1, rows 1 to 4.
                turned.Cell(5 - row, column) = matrix.Cell(column, row);
            }
        }
        // Reads the four bytes as row 4 of each column, which relies on the matrix being stored
        // column by column. An upright line turns into row 1 and needs all three shifts; the limit
        // also ends the loop for an empty matrix.
        for (int shift = 0; shift < 3 && (turned.bytes[3] | turned.bytes[7] | turned.bytes[11] | turned.bytes[15]) == 0;
             ++shift) {
            for (int column = 1; column <= 4; ++column) {
                // Goes from the bottom up, so each row is copied before it is overwritten.
                for (int row = 4; row >= 2; --row) {
                    turned.Cell(column, row) = turned.Cell(column, row - 1);
                }
                turned.Cell(column, 1) = 0;
            }
        }
        return turned;
    }

    std::mt19937& sequence_;
    int landings_ = 0;
    int turnsLeft_ = 0;
    int targetX_ = 4;
};

TEST(AllocationCounter, CountsThisBinarysAllocations) {
    // If the replaced operators were not in use, the counter would stay at 0 and the check for no
    // allocations in the games would pass without meaning anything.
    const std::size_t before = allocationCount;
    auto block = std::make_unique<int>(3);
    EXPECT_EQ(allocationCount, before + 1);
}

TEST(RandomGames, KeepEveryInvariantAndNeverAllocate) {
    constexpr int kGames = 300;
    constexpr int kMaxOpsPerGame = 50'000;
    // A fixed seed makes a failure repeat at the same game and operation number. The clock and
    // player below keep references to this generator, so it has to outlive them.
    std::mt19937 sequence(20240611);
    SequenceClock clock(sequence);
    RuntimeRandom random(clock);
    // Not watching the game, the presentation only counts its calls, and allocates nothing.
    RecordingPresentation presentation;
    GameRules rules(presentation, random);
    RandomPlayer player(sequence);

    std::size_t ruleAllocations = 0;
    long totalOps = 0;
    long totalLandings = 0;
    long totalCleared = 0;
    // Indexed by the rows one landing removes, from 0 to 23, the number of rows that can be
    // removed at all.
    std::array<long, 24> landingsByRowsRemoved{};
    for (int game = 0; game < kGames; ++game) {
        // One presentation serves all the games and its counts keep growing, so each game is
        // judged by the difference.
        const int messagesBefore = presentation.Count(Call::ShowGameOverMessage);
        std::size_t before = allocationCount;
        rules.StartGame();
        ruleAllocations += allocationCount - before;
        ASSERT_TRUE(rules.gameActive);
        std::int64_t clearedRows = 0;
        std::int64_t points = 0;

        player.NewGame();
        player.NewPiece(rules);
        // This can start as false because the first piece is wholly above the well: with no cell
        // inside, the check that the well holds it passes before it is written.
        bool entered = false;  // the piece that just came in is written by its first move
        int ops = 0;
        for (; rules.gameActive && ops < kMaxOpsPerGame; ++ops) {
            const Op op = player.Next(rules);
            // What the landing model expects of this operation.
            LandingModel model(rules.well, rules.currentPiece);
            bool lands = false;
            if (op == Op::StepDown) {
                // The falling piece is in the well itself and would block its own way down, so it
                // is erased before the test and then written back for the count of full rows.
                model.Erase(rules.pieceX, rules.pieceY);
                lands = !model.Fits(rules.pieceX, rules.pieceY + 1);
                model.Stamp(rules.pieceX, rules.pieceY);
            } else if (op == Op::HardDrop) {
                model.Erase(rules.pieceX, rules.pieceY);
                int y = 2;
                while (y <= 20 && model.Fits(rules.pieceX, y)) {
                    ++y;
                }
                model.Stamp(rules.pieceX, y - 1);
                lands = true;
            }
            const int expectedClears = lands ? model.FullRows() : 0;
            const std::int32_t scoreBefore = rules.score;
            const std::int32_t linesBefore = rules.lines;
            const TPieceMatrix queued = rules.nextPiece;
            const int previewsBefore = presentation.Count(Call::DrawNextPiece);

            // The count is read right before and after the operation, so whatever the model, the
            // player or the assertions allocate is not charged to the rules.
            before = allocationCount;
            switch (op) {
                case Op::StepDown:
                    rules.StepDown();
                    break;
                case Op::MoveLeft:
                    rules.MoveLeft();
                    break;
                case Op::MoveRight:
                    rules.MoveRight();
                    break;
                case Op::RotateCurrent:
                    rules.RotateCurrent();
                    break;
                case Op::HardDrop:
                    rules.HardDrop();
                    break;
                case Op::FillTestPattern:
                    rules.FillTestPattern();
                    break;
            }
            ruleAllocations += allocationCount - before;

            const Where where{game, ops};
            ASSERT_EQ(rules.lines - linesBefore, expectedClears) << where;
            // The test for five also guards the index, because a landing on the test pattern can
            // remove twelve rows or more.
            ASSERT_EQ(rules.score - scoreBefore, expectedClears <= 5 ? kPoints[expectedClears] : 0) << where;
            clearedRows += expectedClears;
            points += expectedClears <= 5 ? kPoints[expectedClears] : 0;
            totalLandings += lands ? 1 : 0;
            landingsByRowsRemoved[expectedClears] += lands ? 1 : 0;

            ASSERT_TRUE(std::all_of(rules.well.bytes.begin(), rules.well.bytes.end(), [](const std::uint8_t code) {
                return code <= 7;
            })) << where;
            ASSERT_EQ(PieceMatrixFault(rules.currentPiece), "") << where;
            ASSERT_EQ(PieceMatrixFault(rules.nextPiece), "") << where;
            ASSERT_EQ(PieceMatrixFault(rules.workPiece), "") << where;
            // At the end of a game no new position has to be valid and the well is filled up, so
            // the checks below apply to a running game only.
            if (!rules.gameActive) {
                break;
            }
            ASSERT_TRUE(LandingModel::AllGrey(rules.well, 24)) << where << ": the floor row";
            ASSERT_GE(rules.pieceX, 1) << where;
            ASSERT_LE(rules.pieceX, 11 - rules.PieceWidth()) << where;
            ASSERT_GE(rules.pieceY, -4) << where;
            // At offset 19 the bottom matrix row is well row 23, the lowest place above the floor;
            // -4 is where a game's first piece starts.
            ASSERT_LE(rules.pieceY, 19) << where;
            if (lands) {
                ASSERT_EQ(LandingModel(rules.well, rules.currentPiece).FullRows(), 0) << where;
                ASSERT_EQ(rules.currentPiece, queued) << where << ": the queued piece comes in";
                ASSERT_EQ(rules.nextPiece, rules.workPiece) << where;
                ASSERT_EQ(presentation.Count(Call::DrawNextPiece), previewsBefore + 1) << where;
                ASSERT_EQ(rules.pieceX, 4) << where;
                ASSERT_EQ(rules.pieceY, 0) << where;
                entered = true;
                player.NewPiece(rules);
            } else if (!entered || op != Op::FillTestPattern) {
                // Between events the falling piece is held in the well at its position, once it has made its
                // first move; the test pattern may have greyed its cells.
                entered = false;
                ASSERT_TRUE(LandingModel(rules.well, rules.currentPiece)
                                    .Holds(rules.pieceX, rules.pieceY, op != Op::FillTestPattern))
                        << where;
            }
        }
        // The loop also ends at the operation limit. A game that got there without finishing fails
        // here, before its totals are compared.
        ASSERT_FALSE(rules.gameActive) << "game " << game << " still running after " << ops << " operations";
        for (const std::uint8_t code : rules.well.bytes) {
            ASSERT_NE(code, 0) << "game " << game;
        }
        EXPECT_EQ(presentation.Count(Call::ShowGameOverMessage), messagesBefore + 1) << "game " << game;
        // The counters must equal the sums the model predicted landing by landing, so points given
        // or lost outside a landing would show.
        EXPECT_EQ(rules.lines, clearedRows) << "game " << game;
        EXPECT_EQ(rules.score, points) << "game " << game;
        totalOps += ops;
        totalCleared += static_cast<long>(clearedRows);
    }
    EXPECT_EQ(ruleAllocations, 0u);
    EXPECT_EQ(presentation.Count(Call::SwitchControlsForGameOver), kGames);
    EXPECT_GT(totalLandings, kGames * 10L) << "games long enough to mean something";
    // Makes sure the random play really reached removals of one to four rows; otherwise the
    // scoring checks above could pass without having met them.
    for (int rows = 1; rows <= 4; ++rows) {
        EXPECT_GT(landingsByRowsRemoved[rows], 0) << "no landing removed " << rows << " rows at once";
    }
    RecordProperty("operations", std::to_string(totalOps));
    RecordProperty("landings", std::to_string(totalLandings));
    RecordProperty("rowsRemoved", std::to_string(totalCleared));
    // Twelve is the number of rows the test pattern fills, so the report covers landings on it as
    // well.
    for (int rows = 1; rows <= 12; ++rows) {
        RecordProperty("landingsRemoving" + std::to_string(rows), std::to_string(landingsByRowsRemoved[rows]));
    }
}

}  // namespace
