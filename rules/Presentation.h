// How the game rules reach the screen: the only calls the rules make outside themselves.
#pragma once

class GamePresentation {
public:
    virtual ~GamePresentation() = default;

    // Shows the whole well, the score and the rows counter at once.
    virtual void DrawWell() = 0;
    // Shows the queued piece in the preview (drawn from the rules' workPiece).
    virtual void DrawNextPiece() = 0;
    // At game over: the falling stops, and the controls go back to how they stand between games.
    virtual void SwitchControlsForGameOver() = 0;
    // The modal "Game Over" box; returns when the player dismisses it.
    virtual void ShowGameOverMessage() = 0;
};
