#include "frmNewWindow.h"

#include "core/MessageBox.h"
#include "core/modDefenitions.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

frmNewWindow::frmNewWindow(QWidget *parent)
    : QDialog(parent, ToolWindowFlags)
{
    setObjectName(QStringLiteral("frmNewWindow"));
    setWindowTitle(QStringLiteral("New Window Request"));
    setAttribute(Qt::WA_DeleteOnClose);

    Picture1 = new QLabel(this);
    Picture1->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(32, 32));
    Label1 = new QLabel(QStringLiteral("The web page you are visiting has requested to open a new web browser "
                                       "window.  Would you like to open a new window or cancel the request?"),
                        this);
    Label1->setWordWrap(true);
    Label1->setMinimumWidth(320);
    OKButton = new QPushButton(QStringLiteral("Open New Window"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    // Neither answer is taken by a stray Enter.
    for (QPushButton *button : {OKButton, CancelButton}) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }

    auto *grid = new QGridLayout(this);
    grid->addWidget(Picture1, 0, 0, Qt::AlignTop);
    grid->addWidget(Label1, 0, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKButton);
    buttons->addWidget(CancelButton);
    grid->addLayout(buttons, 1, 0, 1, 2);
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    connect(OKButton, &QPushButton::clicked, this, [this] {
        State().NewWindowChoice = QStringLiteral("OpenNew");
        accept();
    });
    connect(CancelButton, &QPushButton::clicked, this, [this] {
        State().NewWindowChoice = QStringLiteral("NoOpen");
        reject();
    });
}

void frmNewWindow::Ask(QWidget *parent)
{
    State().NewWindowChoice = QStringLiteral("NoOpen");
    auto *prompt = new frmNewWindow(parent);
    prompt->exec();
}
