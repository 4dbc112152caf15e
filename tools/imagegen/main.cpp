// The picture generator: draws every picture of the game and writes them as Windows bitmaps.
// Usage: imagegen <output folder> [--sheet <contact sheet .png>]
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>

#include <cstdio>
#include <exception>
#include <vector>

#include "Art.h"

namespace {

// Builds the complete list of pictures in memory, then writes each one to the output folder as a
// bitmap named after it. With --sheet, the same list is also laid out on one large image for
// viewing. Drawing finishes before the folder is created, so an exception while drawing leaves no
// files behind. The order of the list is the order of writing and of placement on the sheet.
std::vector<StoredPicture> AllPictures() {
    return {
            TitlePicture("title1", false),
            TitlePicture("title2", true),
            ColourTile("redblk", qRgb(0x5E, 0x16, 0x16), qRgb(0xD1, 0x35, 0x35), qRgb(0xDE, 0x6C, 0x6C),
                       qRgb(0xF1, 0xC1, 0xC1)),
            ColourTile("blueblk", qRgb(0x16, 0x27, 0x5E), qRgb(0x35, 0x5A, 0xD1), qRgb(0x6C, 0x87, 0xDE),
                       qRgb(0xC1, 0xCC, 0xF1)),
            ColourTile("orangeblk", qRgb(0x55, 0x2E, 0x1F), qRgb(0xBE, 0x69, 0x48), qRgb(0xD0, 0x92, 0x7A),
                       qRgb(0xEB, 0xD1, 0xC7)),
            ColourTile("cyanblk", qRgb(0x16, 0x5D, 0x5E), qRgb(0x35, 0xCF, 0xD1), qRgb(0x6C, 0xDD, 0xDE),
                       qRgb(0xC1, 0xF0, 0xF1)),
            ColourTile("greenblk", qRgb(0x1F, 0x55, 0x2D), qRgb(0x48, 0xBE, 0x67), qRgb(0x7A, 0xD0, 0x90),
                       qRgb(0xC7, 0xEB, 0xD0)),
            ColourTile("pinkblk", qRgb(0x5E, 0x16, 0x4B), qRgb(0xD1, 0x35, 0xA7), qRgb(0xDE, 0x6C, 0xBF),
                       qRgb(0xF1, 0xC1, 0xE4)),
            TorvaneTile(),
            BlankTile(),
            BoardPicture(),
            BorderPicture(),
            CounterPanels(),
            PreviewPanel(),
            ButtonPicture("minimizeimage", false),
            ButtonPicture("closeimage", true),
            TitleWord("torvane", "TORVANE", QRect(QPoint(115, 21), QPoint(676, 122)), false),
            TitleWord("mardle", "MARDLE", QRect(QPoint(205, 21), QPoint(604, 114)), false),
            TitleWord("vextil1", "VEXTIL", QRect(QPoint(124, 22), QPoint(668, 121)), false),
            TitleWord("vextil2", "VEXTIL", QRect(QPoint(124, 22), QPoint(668, 121)), true),
            ApplicationIconPicture(),
    };
}

// Every picture at its own size, then every picture four times enlarged, each set packed in rows on a grey ground.
QImage ContactSheet(const std::vector<StoredPicture>& pictures) {
    constexpr int kGap = 12;
    constexpr int kSheetWidth = 3300;
    struct Item {
        QImage image;
        QPoint at;
    };
    // Positions are collected first because the height of the sheet is known only once everything
    // has been placed.
    std::vector<Item> items;
    int y = kGap;
    for (const int scale : {1, 4}) {
        int x = kGap;
        int rowHeight = 0;
        for (const StoredPicture& picture : pictures) {
            const QImage rgb = picture.ToRgb();
            // scaled() does not smooth by default, so enlarged pixels stay sharp squares.
            const QImage shown = rgb.scaled(rgb.size() * scale);
            // Starts a new row when the picture and its right gap would not fit. Pictures 800 wide
            // sit at 12, 824, 1636 and 2448, and a fifth wraps. The second test lets a picture too
            // wide for any row stay at the left edge without leaving an empty row above it.
            if (x + shown.width() + kGap > kSheetWidth && x > kGap) {
                x = kGap;
                y += rowHeight + kGap;
                rowHeight = 0;
            }
            items.push_back({shown, QPoint(x, y)});
            x += shown.width() + kGap;
            rowHeight = std::max(rowHeight, shown.height());
        }
        // Closes the last row and leaves a wider gap before the next set. After the final pass, y
        // is the sheet's height.
        y += rowHeight + 3 * kGap;
    }
    QImage sheet(kSheetWidth, y, QImage::Format_RGB32);
    sheet.fill(qRgb(0x55, 0x5A, 0x60));
    QPainter painter(&sheet);
    for (const Item& item : items) {
        painter.drawImage(item.at, item.image);
    }
    return sheet;
}

}  // namespace

int main(int argc, char** argv) {
    // Must be set before the application object exists, because Qt picks its platform plugin
    // there. Offscreen lets the tool run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() < 2) {
        std::fprintf(stderr, "usage: imagegen <output folder> [--sheet <contact sheet .png>]\n");
        return 2;
    }
    try {
        const std::vector<StoredPicture> pictures = AllPictures();
        // The result is not checked here; if the folder is missing, opening the first file fails
        // and is reported.
        QDir().mkpath(arguments[1]);
        for (const StoredPicture& picture : pictures) {
            // Opening for writing empties an existing file, so two pictures with the same name
            // would leave only the later one.
            QFile file(QDir(arguments[1]).filePath(picture.name + ".bmp"));
            if (!file.open(QIODevice::WriteOnly) || file.write(EncodeBmp(picture)) < 0) {
                std::fprintf(stderr, "imagegen: cannot write %s\n", qPrintable(file.fileName()));
                return 1;
            }
        }
        // indexOf gives -1 when the option is absent, and index 0 is the program itself. Without a
        // path after it, the option has no effect.
        const int sheetAt = int(arguments.indexOf("--sheet"));
        if (sheetAt > 0 && sheetAt + 1 < arguments.size()) {
            if (!ContactSheet(pictures).save(arguments[sheetAt + 1])) {
                std::fprintf(stderr, "imagegen: cannot write %s\n", qPrintable(arguments[sheetAt + 1]));
                return 1;
            }
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "imagegen: %s\n", error.what());
        return 1;
    }
    return 0;
}
