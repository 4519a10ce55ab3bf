// Adds the shown page to the Favorites: a name (the page title by default) and a folder
// of the Favorites tree, written as an Internet shortcut.
#pragma once

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

class AddFavoriteDialog : public QDialog {
    Q_OBJECT
public:
    AddFavoriteDialog(const QString &address, const QString &title, QWidget *parent = nullptr);

    // Writes the shortcut, asking before one is replaced. True when written.
    bool save();

    QLineEdit *txtName = nullptr;
    QComboBox *cmbFolder = nullptr;
    QPushButton *cmdNewFolder = nullptr;

private:
    void listFolders(const QString &select);
    QString m_address;
};

// The Add Site to Favorites command: the dialog, then the shortcut.
void AddFavorite(QWidget *owner, const QString &address, const QString &title);
