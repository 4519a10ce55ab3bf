// Asks whether a page may open a new browser window. The answer goes to NewWindowChoice.
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

class frmNewWindow : public QDialog {
    Q_OBJECT
public:
    explicit frmNewWindow(QWidget *parent = nullptr);

    // Shows the prompt modally and waits; NewWindowChoice is "NoOpen" unless the user
    // chose "Open New Window".
    static void Ask(QWidget *parent);

    QLabel *Picture1 = nullptr;
    QLabel *Label1 = nullptr;
    QPushButton *OKButton = nullptr;
    QPushButton *CancelButton = nullptr;
};
