// Message boxes as the program shows them: a text, a title (the program's own when none
// is given), buttons and an icon. Returns the button pressed.
#pragma once

#include <QMessageBox>

QMessageBox::StandardButton ShowMessage(QWidget *parent, const QString &text, const QString &title = QString(),
                                        QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                        QMessageBox::Icon icon = QMessageBox::NoIcon);

// The frame of the program's small tool windows and prompts: a caption with a close box,
// no minimise or maximise box, no task-bar entry.
constexpr Qt::WindowFlags ToolWindowFlags =
    Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;

// The frame of the program's fixed dialogs (the settings dialog, the Open dialog): a
// caption with a close box, no minimise or maximise box.
constexpr Qt::WindowFlags FixedDialogFlags =
    Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;

// Gives a dialog a fixed border: it keeps the size its layout (or its own size, without a
// layout) gives it, and the user cannot resize it. Call once its controls are in place.
void FixDialogSize(QWidget *dialog);

// A Yes/No question; true only on Yes.
bool AskYesNo(QWidget *parent, const QString &text, const QString &title);
