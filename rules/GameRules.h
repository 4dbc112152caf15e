// The whole state of a game and every rule operation on it: pieces, moves, landing, scoring, game over.
#pragma once

#include <cstdint>

#include "rules/Grids.h"
#include "rules/Presentation.h"
#include "rules/Random.h"

// One game's state, all zero at construction: no floor in the well and no game running. Copied and compared as
// a whole, so a field added here is never left out.
struct GameState {
    TPieceMatrix workPiece, rotateBuffer, nextPiece, currentPiece;
    TWell well;
    std::int32_t score = 0, lines = 0, pieceX = 0, pieceY = 0, prevX = 0, prevY = 0;
    bool gameActive = false;

    bool operator==(const GameState&) const = default;
};

// The state with every rule operation on it; the main window owns the single instance. No operation allocates
// memory.
class GameRules : public GameState {
public:
    GameRules(GamePresentation& presentation, RuntimeRandom& random);

    // The well wholesale.
    void ResetWell();        // rows 1..23 empty, row 24 grey
    void FillTestPattern();  // columns 2..10, rows 12..24 grey; then DrawWell

    // Shapes.
    void GeneratePiece();             // reseeds from the clock, then writes shape 1 + Random(7) into workPiece
    void RotateMatrix();              // workPiece a quarter turn clockwise, re-aligned to the bottom
    std::uint8_t PieceWidth() const;  // columns spanned by currentPiece, 1..4
    int RightmostX() const;           // the largest pieceX that keeps currentPiece inside the right wall

    // Placement of currentPiece with matrix cell (i, j) on well cell (x + i - 1, y + j); cells outside the
    // well are neither written nor tested.
    void ErasePiece(int x, int y);
    void StampPiece(int x, int y);
    bool PieceFits(int x, int y) const;

    // Moves of the falling piece; StepDown and HardDrop may land it and so call LockPiece.
    void StepDown();
    void MoveLeft();
    void MoveRight();
    void RotateCurrent();
    void HardDrop();

    // Landing.
    void LockPiece();         // removes full rows, then ends the game or brings in the queued piece
    void ClearFullRows();     // removes every full row of 1..23 and scores the count
    void RemoveRow(int row);  // row 1..23: rows above move down one, DrawWell after each; others ignored
    bool TopZoneOccupied() const;
    void EndGame();  // controls, gameActive off, grey fill cell by cell, then the message

    // The rule steps of Start: first two pieces, preview, counters, entry above the well, empty well, DrawWell.
    void StartGame();

private:
    GamePresentation& presentation_;
    RuntimeRandom& random_;
};
