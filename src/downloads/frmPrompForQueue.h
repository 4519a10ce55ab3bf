// The queue prompt: queue a file with a priority, download it now, or neither.
// Its answers go to QueuePromptResult, QueuePromptPriority and QueuePromptURL.
#pragma once

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class frmPrompForQueue : public QDialog {
    Q_OBJECT
public:
    explicit frmPrompForQueue(QWidget *parent = nullptr);

    // Opens the prompt modally with the URL (read-only unless editable) and waits.
    static void Ask(QWidget *parent, const QString &url, bool urlEditable);

    QLabel *Label1 = nullptr;
    QLabel *Label2 = nullptr;
    QLineEdit *txtURL = nullptr;
    QLabel *Label3 = nullptr;
    QComboBox *cmbPriority = nullptr;
    QPushButton *OKButton = nullptr;
    QPushButton *cmdDownloadNow = nullptr;
    QPushButton *CancelButton = nullptr;
};
