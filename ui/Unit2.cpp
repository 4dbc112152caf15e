// The board dump window and its dump of the well.
#include "ui/Unit2.h"

#include "rules/GameRules.h"
#include "ui/WindowFacts.h"

#include <QFont>
#include <QPlainTextEdit>
#include <QStringList>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace {

// The memo's fixed-pitch "System" face of 11 pixels.
QFont MemoFont() {
    QFont font(QStringLiteral("System"));
    font.setPixelSize(11);
    font.setFixedPitch(true);
    font.setStyleHint(QFont::TypeWriter);
    return font;
}

// Replaces the text of memo line index (from 0); a line the memo does not have is skipped.
void PutLine(QTextDocument& document, int index, const QString& text) {
    const QTextBlock block = document.findBlockByNumber(index);
    if (!block.isValid()) {
        return;
    }
    QTextCursor cursor(block);
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    cursor.insertText(text);
}

}  // namespace

TForm2::TForm2(QWidget* parent) : QWidget(parent, Qt::Window) {
    setWindowTitle(QStringLiteral("Form2"));
    setFont(WindowFont());
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(true);
    // Placed where it was designed, not centred; the frame is the window system's, so the designed outer
    // size is given to the client area.
    move(923, 176);
    resize(168, 480);
}

QPlainTextEdit& TForm2::Memo1() {
    if (memo_ != nullptr) {
        return *memo_;
    }
    memo_ = new QPlainTextEdit(this);
    memo_->setGeometry(8, 0, 137, 409);
    memo_->setFont(MemoFont());
    memo_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    memo_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    memo_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Every dump rewrites the lines; an undo history would grow for as long as the window stays open.
    memo_->setUndoRedoEnabled(false);
    QStringList designLines;
    for (int row = 1; row <= TWell::kRows; ++row) {
        designLines << QStringLiteral("1234567890");
    }
    memo_->setPlainText(designLines.join(QLatin1Char('\n')));
    return *memo_;
}

void TForm2::setVisible(bool visible) {
    if (visible) {
        Memo1();
    }
    QWidget::setVisible(visible);
}

void TForm2::DumpWell(const TWell& well) {
    QTextDocument& document = *Memo1().document();
    QTextCursor edit(&document);
    edit.beginEditBlock();  // one relayout for the whole dump
    for (int row = 1; row <= TWell::kRows; ++row) {
        QString line;
        for (int column = 1; column <= TWell::kColumns; ++column) {
            line += QString::number(well.Cell(column, row));
        }
        PutLine(document, row - 1, line);
    }
    edit.endEditBlock();
}
