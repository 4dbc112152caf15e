// The wired main window and the pixel helpers of the window tests.
#include "tests/support/WindowFixture.h"

#include <QPainter>

#include <utility>
#include <vector>

#include "tests/support/SeedFinder.h"
#include "tests/support/TestEntry.h"

namespace {

// The window tests close windows outside any message loop, and the application goes on.
const test_support::TestEntry entry({.quitOnLastWindowClosed = false});

}  // namespace

// The body runs after all members are built, so every window exists when it is registered. form is
// declared last in the struct because its initialiser binds random, sprite, form2, principal and
// application.
GameWindow::GameWindow() {
    application.AddForm(principal);
    application.AddForm(form);
    application.AddForm(sprite);
    application.AddForm(form2);
}

void GameWindow::ScriptShapes(std::initializer_list<int> shapes) {
    std::vector<std::uint32_t> counters;
    for (const int shape : shapes) {
        counters.push_back(test_support::CounterForShape(shape));
    }
    clock.Script(std::move(counters));
}

// The script has to be in place before the click, because starting a game already generates the
// current and the queued piece; StartWith({4, 2}) makes them 4 and 2.
void GameWindow::StartWith(std::initializer_list<int> shapes) {
    ScriptShapes(shapes);
    form.Button3Click();
}

QImage Snapshot(QWidget& window) {
    return window.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

QRect WellCellRect(int column, int row) {
    // Columns count from 1 and the first visible row is 5, so cell (4, 5) starts at (350, 86) and
    // the last one, (10, 24), ends just before (490, 486).
    return QRect(290 + 20 * (column - 1), 86 + 20 * (row - 5), 20, 20);
}

QRect PreviewCellRect(int column, int row) {
    return QRect(80 + 20 * (column - 1), 264 + 20 * (row - 1), 20, 20);
}

QImage TileOver(const QImage& background, const TImage& tile) {
    QImage result = background.convertToFormat(QImage::Format_RGB32);
    const QImage& pixels = tile.picture().image();
    const QRgb seeThrough = tile.picture().SeeThroughColour();
    for (int y = 0; y < pixels.height() && y < result.height(); ++y) {
        for (int x = 0; x < pixels.width() && x < result.width(); ++x) {
            if (pixels.pixel(x, y) != seeThrough) {
                result.setPixel(x, y, pixels.pixel(x, y));
            }
        }
    }
    return result;
}

const TImage& TileOfCode(const Tsprite& sprite, std::uint8_t code) {
    const TImage* const tiles[] = {sprite.blankblk, sprite.redblk,   sprite.blueblk, sprite.orangeblk,
                                   sprite.cyanblk,  sprite.greenblk, sprite.pinkblk, sprite.torvaneblk};
    // The code is the index and is not checked: it must be 0..7, with 0 giving blankblk.
    return *tiles[code];
}

QImage ExpectedWellCell(const Tsprite& sprite, int column, int row, std::uint8_t code) {
    // The board picture starts at the well's top left corner, so the offset has no 290 and 86 in
    // it: cell (4, 5) is cut from (60, 0).
    const QImage board = sprite.board->picture().image().copy(20 * (column - 1), 20 * (row - 5), 20, 20);
    return code == 0 ? board.convertToFormat(QImage::Format_RGB32) : TileOver(board, TileOfCode(sprite, code));
}

std::string FirstWrongWellCell(QWidget& window, const Tsprite& sprite, const TWell& well) {
    const QImage shown = Snapshot(window);
    for (int column = 1; column <= TWell::kColumns; ++column) {
        for (int row = 5; row <= TWell::kRows; ++row) {
            // Cells are compared column by column, top to bottom, so the result names the highest
            // wrong cell of the leftmost wrong column, such as "4,5".
            if (shown.copy(WellCellRect(column, row)) !=
                ExpectedWellCell(sprite, column, row, well.Cell(column, row))) {
                return std::to_string(column) + "," + std::to_string(row);
            }
        }
    }
    return std::string();
}
