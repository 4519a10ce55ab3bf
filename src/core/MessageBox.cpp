/*
 * Each box lives on the stack and runs modally, so a call returns only once the user has closed
 * it.
 */
#include "MessageBox.h"

#include <QLayout>

#include "BuildSetting.h"

QMessageBox::StandardButton ShowMessage(QWidget *parent, const QString &text, const QString &title,
                                        QMessageBox::StandardButtons buttons, QMessageBox::Icon icon)
{
    QMessageBox box(icon, title.isEmpty() ? ProgramTitle() : title, text, buttons, parent);
    box.setObjectName(QStringLiteral("messageBox"));
    return QMessageBox::StandardButton(box.exec());
}

bool AskYesNo(QWidget *parent, const QString &text, const QString &title)
{
    return ShowMessage(parent, text, title, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

void FixDialogSize(QWidget *dialog)
{
    // SetFixedSize keeps the dialog at its layout's size hint, so it still follows changing
    // contents; without a layout the current size is frozen.
    if (QLayout *layout = dialog->layout())
        layout->setSizeConstraint(QLayout::SetFixedSize);
    else
        dialog->setFixedSize(dialog->size());
}
