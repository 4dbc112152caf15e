// The board dump window: the well as 24 lines of digits, hidden rows included, written only while it is open.
#include "tests/support/WindowFixture.h"

#include <QPlainTextEdit>
#include <QStringList>
#include <QTextBlock>

#include <gtest/gtest.h>

namespace {

QStringList MemoLines(TForm2& form2) {
    return form2.Memo1().toPlainText().split(QLatin1Char('\n'));
}

QString WellRow(const TWell& well, int row) {
    QString line;
    for (int column = 1; column <= TWell::kColumns; ++column) {
        line += QString::number(well.Cell(column, row));
    }
    return line;
}

}  // namespace

TEST(DumpWindow, RightAfterStartShowsEmptyRowsAndTheFloor) {
    GameWindow game;
    // The window is opened before the start, since the board is written only while it is visible.
    game.form.Button1Click();
    ASSERT_TRUE(game.form2.isVisible());
    EXPECT_TRUE(game.form2.Memo1().isVisible());
    game.StartWith({4, 2});
    QStringList expected;
    for (int row = 1; row <= 23; ++row) {
        expected << QStringLiteral("0000000000");
    }
    expected << QStringLiteral("7777777777");
    EXPECT_EQ(MemoLines(game.form2), expected);
}

TEST(DumpWindow, ShowsThePieceInTheHiddenRows) {
    GameWindow game;
    game.form.Button1Click();
    game.StartWith({4, 2});
    for (int step = 0; step < 3; ++step) {
        game.form.movetimerTimer();
    }
    const QStringList lines = MemoLines(game.form2);
    ASSERT_EQ(lines.size(), 24);
    // After three steps the piece's lower row is in row 3 and its single top cell in row 2; lines
    // count from 0, so these are lines[2] and lines[1]. Rows 1..4 are not drawn in the main
    // window.
    EXPECT_EQ(lines[1], QStringLiteral("0000400000"));
    EXPECT_EQ(lines[2], QStringLiteral("0004440000"));
    for (int row = 1; row <= 24; ++row) {
        EXPECT_EQ(lines[row - 1], WellRow(game.form.Rules().well, row)) << "row " << row;
    }
}

TEST(DumpWindow, WritesNothingWhileHidden) {
    GameWindow game;
    const QString design = game.form2.Memo1().toPlainText();
    ASSERT_EQ(MemoLines(game.form2), QStringList(24, QStringLiteral("1234567890")));
    game.StartWith({4, 2});
    EXPECT_EQ(game.form2.Memo1().toPlainText(), design);

    game.form.Button1Click();
    game.form.movetimerTimer();
    const QString shown = game.form2.Memo1().toPlainText();
    game.form2.hide();
    // Six steps move the piece on, so a memo that was still written would no longer equal the text
    // taken before hiding.
    for (int step = 0; step < 6; ++step) {
        game.form.movetimerTimer();
    }
    EXPECT_EQ(game.form2.Memo1().toPlainText(), shown);
}

TEST(DumpWindow, LinesTheMemoLacksAreSkippedAndLinesPastTheWellKept) {
    TWell well;
    for (int column = 1; column <= TWell::kColumns; ++column) {
        for (int row = 1; row <= TWell::kRows; ++row) {
            // Neighbouring rows differ, so a row written to the wrong line shows: row 1 reads
            // 2345670123 and row 2 reads 3456701234.
            well.Cell(column, row) = static_cast<std::uint8_t>((column + row) % 8);
        }
    }
    // The empty memo ends with one line because an empty text still counts as one empty line,
    // which takes row 1; the other rows find no line to go to.
    const struct {
        const char* name;
        int linesBefore;
        int linesAfter;
    } cases[] = {{"empty memo", 0, 1}, {"five lines", 5, 5}, {"all 24", 24, 24}, {"26 lines", 26, 26}};
    for (const auto& memo : cases) {
        SCOPED_TRACE(memo.name);
        TForm2 form2;
        QStringList before;
        for (int line = 1; line <= memo.linesBefore; ++line) {
            before << QStringLiteral("extra %1").arg(line);
        }
        form2.Memo1().setPlainText(before.join(QLatin1Char('\n')));
        form2.DumpWell(well);
        const QStringList after = MemoLines(form2);
        ASSERT_EQ(after.size(), memo.linesAfter);
        for (int line = 1; line <= memo.linesAfter; ++line) {
            const QString expected = line <= 24 ? WellRow(well, line) : before[line - 1];
            EXPECT_EQ(after[line - 1], expected) << "line " << line;
        }
    }
}
