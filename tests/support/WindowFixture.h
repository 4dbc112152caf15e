// The main window as start-up wires it, with a scripted clock that decides the shapes, and pixel helpers.
#pragma once

#include <QImage>
#include <QRect>
#include <QWidget>

#include <cstdint>
#include <initializer_list>
#include <string>

#include "assets/sprites.h"
#include "forms/Application.h"
#include "forms/ImageComponent.h"
#include "rules/GameRules.h"
#include "rules/Random.h"
#include "tests/support/ScriptedClock.h"
#include "ui/Unit2.h"
#include "ui/game.h"

// The windows as start-up makes them and the application they belong to, with a plain window standing in for
// the title window as the principal one.
struct GameWindow {
    GameWindow();

    // Scripts the shapes of the next generated pieces (current, queued, then each landing's new piece).
    void ScriptShapes(std::initializer_list<int> shapes);
    // Scripts the shapes, then presses Start.
    void StartWith(std::initializer_list<int> shapes);

    test_support::ScriptedClock clock;
    RuntimeRandom random{clock};
    Tsprite sprite;
    TForm2 form2;
    QWidget principal;
    TApplication application;
    TForm1 form{random, sprite, form2, principal, application};
};

// What the window shows, as 32-bit RGB.
QImage Snapshot(QWidget& window);
// The rectangle of well cell (column, row) in window coordinates; rows 5..24 are visible.
QRect WellCellRect(int column, int row);
// The rectangle of preview cell (column, row) in window coordinates.
QRect PreviewCellRect(int column, int row);
// background with tile drawn over it, the tile's see-through pixels left out.
QImage TileOver(const QImage& background, const TImage& tile);
// What well cell (column, row) shows for a cell code: the board there, with the code's tile over it.
QImage ExpectedWellCell(const Tsprite& sprite, int column, int row, std::uint8_t code);
// The tile that draws cell code 1..7. The tests' own table, kept apart from the sprite sheet's TileOfCode on
// purpose: it is what the window tests hold the drawing to.
const TImage& TileOfCode(const Tsprite& sprite, std::uint8_t code);
// The first well cell whose pixels on the window differ from what well holds, as "column,row", or "" when
// every visible cell matches.
std::string FirstWrongWellCell(QWidget& window, const Tsprite& sprite, const TWell& well);
