// A modal message box with one OK button, and a hook through which tests answer it without a person.
#pragma once

#include <QString>

#include <functional>

class QMessageBox;
class QWidget;

// Shows text in an application-modal box captioned caption, with one OK button, and returns when it is
// dismissed. Timers and other events keep being dispatched while it is open.
void ShowMessageBox(QWidget* parent, const QString& caption, const QString& text);

// While one exists, each box shown through ShowMessageBox is handed to the answer once its modal loop runs.
// The answer may inspect the box and must eventually close it (for instance by clicking its button); the box
// is gone when ShowMessageBox returns, so keep no pointer to it. Answerers nest: the newest one answers.
class MessageBoxAnswerer {
public:
    using Answer = std::function<void(QMessageBox& box)>;

    explicit MessageBoxAnswerer(Answer answer);
    ~MessageBoxAnswerer();
    MessageBoxAnswerer(const MessageBoxAnswerer&) = delete;
    MessageBoxAnswerer& operator=(const MessageBoxAnswerer&) = delete;

private:
    Answer answer_;
    MessageBoxAnswerer* previous_;

    friend void ShowMessageBox(QWidget* parent, const QString& caption, const QString& text);
};
