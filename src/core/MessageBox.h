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

// A Yes/No question; true only on Yes.
bool AskYesNo(QWidget *parent, const QString &text, const QString &title);
