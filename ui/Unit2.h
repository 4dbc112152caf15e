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

    QPlainTextEdit* Memo1 = nullptr;
};
