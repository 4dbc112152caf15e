// The board dump window: the whole well as digits, one memo line per row, hidden rows included.
#pragma once

#include <QWidget>

class QPlainTextEdit;
struct TWell;

class TForm2 : public QWidget {
    Q_OBJECT

public:
    explicit TForm2(QWidget* parent = nullptr);

    // Writes row r of the well into memo line r (counted from 1), the code of column c as the c-th digit.
    // A line the memo no longer has is skipped; lines after the 24th are left alone.
    void DumpWell(const TWell& well);

    // The memo, with its 24 design lines when it is first asked for. It is made then, or as the window first
    // shows, rather than with the window: the window stays hidden unless the player opens it, and a text
    // editor with its first fixed-pitch face costs more start-up time than anything the title screen shows.
    QPlainTextEdit& Memo1();

    void setVisible(bool visible) override;

private:
    QPlainTextEdit* memo_ = nullptr;
};
