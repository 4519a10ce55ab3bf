// The Open dialog: an address or a file to open. The answer goes to OpenDialogResult,
// "Canceled" unless the user pressed OK.
#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

class Dialog : public QDialog {
    Q_OBJECT
public:
    explicit Dialog(QWidget *parent = nullptr);
    static void Ask(QWidget *parent);

    QLabel *Label1 = nullptr;
    QLineEdit *txtURL = nullptr;
    QPushButton *OKButton = nullptr;
    QPushButton *cmdBrowse = nullptr;
    QPushButton *CancelButton = nullptr;
};
