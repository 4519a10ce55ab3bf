/*
 * Asks for an address or a file in a modal dialog and leaves the answer in
 * State().OpenDialogResult, to be read once Ask has returned. The constructor stores the answer
 * for a cancelled dialog, and the OK handler replaces it with the text of txtURL. Browse fills
 * txtURL and leaves the dialog open.
 */
#include "Dialog.h"

#include "core/CommonDialogs.h"
#include "core/MessageBox.h"
#include "core/modDefenitions.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

Dialog::Dialog(QWidget *parent)
    : QDialog(parent, ToolWindowFlags)
{
    setObjectName(QStringLiteral("Dialog"));
    setWindowTitle(QStringLiteral("Dialog Caption"));
    setAttribute(Qt::WA_DeleteOnClose);
    // Stored before any button can be pressed, so Cancel and Esc need no code of their own to
    // report it.
    State().OpenDialogResult = QStringLiteral("Canceled");

    Label1 = new QLabel(QStringLiteral("Open a URL or file:"), this);
    txtURL = new QLineEdit(this);
    txtURL->setObjectName(QStringLiteral("txtURL"));
    txtURL->setMinimumWidth(320);
    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setDefault(true);
    cmdBrowse = new QPushButton(QStringLiteral("Browse..."), this);
    cmdBrowse->setAutoDefault(false);
    CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    CancelButton->setAutoDefault(false);

    auto *grid = new QGridLayout(this);
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(txtURL, 1, 0);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKButton);
    buttons->addWidget(cmdBrowse);
    buttons->addWidget(CancelButton);
    grid->addLayout(buttons, 2, 0);
    FixDialogSize(this);

    connect(OKButton, &QPushButton::clicked, this, [this] {
        State().OpenDialogResult = txtURL->text();
        accept();
    });
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject); // Esc does the same
    connect(cmdBrowse, &QPushButton::clicked, this, [this] {
        txtURL->setText(ShowOpenFileDialog({{QStringLiteral("All Files"), QStringLiteral("*")}},
                                           QStringLiteral("Open a file."), this));
    });
}

void Dialog::Ask(QWidget *parent)
{
    // Has to be on the heap: with WA_DeleteOnClose set, exec() deletes the dialog before it
    // returns, and the pointer is dead afterwards.
    auto *dialog = new Dialog(parent);
    dialog->exec();
}
