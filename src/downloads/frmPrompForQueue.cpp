#include "frmPrompForQueue.h"

#include "core/MessageBox.h"
#include "core/modDefenitions.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

frmPrompForQueue::frmPrompForQueue(QWidget *parent)
    : QDialog(parent, ToolWindowFlags)
{
    setObjectName(QStringLiteral("frmPrompForQueue"));
    setWindowTitle(QStringLiteral("Queue file in Download Manager"));
    setAttribute(Qt::WA_DeleteOnClose);

    Label1 = new QLabel(QStringLiteral("Place the following file in the Download Manager with the following priority."), this);
    Label1->setWordWrap(true);
    Label2 = new QLabel(QStringLiteral("File:"), this);
    txtURL = new QLineEdit(this);
    txtURL->setObjectName(QStringLiteral("txtURL"));
    txtURL->setReadOnly(true);
    txtURL->setMinimumWidth(360);
    Label3 = new QLabel(QStringLiteral("Priority:"), this);
    cmbPriority = new QComboBox(this);
    cmbPriority->setObjectName(QStringLiteral("cmbPriority"));
    cmbPriority->setEditable(true);
    cmbPriority->addItems({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("5")});
    cmbPriority->setCurrentText(QStringLiteral("1"));
    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setDefault(true);
    cmdDownloadNow = new QPushButton(QStringLiteral("Download Now"), this);
    cmdDownloadNow->setObjectName(QStringLiteral("cmdDownloadNow"));
    cmdDownloadNow->setAutoDefault(false);
    CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    CancelButton->setAutoDefault(false);

    auto *grid = new QGridLayout(this);
    grid->addWidget(Label1, 0, 0, 1, 2);
    grid->addWidget(Label2, 1, 0);
    grid->addWidget(txtURL, 1, 1);
    grid->addWidget(Label3, 2, 0);
    grid->addWidget(cmbPriority, 2, 1, Qt::AlignLeft);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKButton);
    buttons->addWidget(cmdDownloadNow);
    buttons->addWidget(CancelButton);
    grid->addLayout(buttons, 3, 0, 1, 2);
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    connect(OKButton, &QPushButton::clicked, this, [this] {
        State().QueuePromptPriority = cmbPriority->currentText();
        State().QueuePromptResult = QStringLiteral("OK");
        State().QueuePromptURL = txtURL->text();
        accept();
    });
    connect(cmdDownloadNow, &QPushButton::clicked, this, [this] {
        State().QueuePromptResult = QStringLiteral("NOW");
        State().QueuePromptURL = txtURL->text();
        accept();
    });
    connect(CancelButton, &QPushButton::clicked, this, [this] {
        State().QueuePromptResult = QStringLiteral("CANCEL");
        reject();
    });
}

void frmPrompForQueue::Ask(QWidget *parent, const QString &url, bool urlEditable)
{
    State().QueuePromptResult = QStringLiteral("CANCEL");
    auto *prompt = new frmPrompForQueue(parent);
    prompt->txtURL->setText(url);
    prompt->txtURL->setReadOnly(!urlEditable);
    prompt->exec();
}
