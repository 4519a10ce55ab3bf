// The Favorites window: one for all browser windows. It browses the Favorites tree,
// opens a shortcut in the window that opened it last, and deletes shortcuts.
#pragma once

#include <QDialog>
#include <QPointer>

class HtmlView;
class QListWidget;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class frmFavorites : public QDialog {
    Q_OBJECT
public:
    // Loads the window when needed, points it at this view, and shows it.
    static frmFavorites *ShowFor(HtmlView *view);
    static frmFavorites *instance();

    QString folderPath() const { return m_folder; }
    // Reads the Favorites folder again: its folders into the tree, the current folder's
    // files into the list (after a favorite was added, for one).
    void Refresh();
    // The folder list moved to path: inside the tree it is taken, outside it snaps back.
    void setFolder(const QString &path);
    void selectFile(const QString &name);

    void OpenSelected();
    void DeleteSelected();

    QPointer<HtmlView> WBFavorites;
    QTreeWidget *Dir1 = nullptr; // the Favorites folder and its folders, nothing above it
    QListWidget *File1 = nullptr;
    QPushButton *cmdOpen = nullptr;
    QPushButton *cmdDelete = nullptr;
    QPushButton *cmdClose = nullptr;

private:
    explicit frmFavorites(QWidget *parent = nullptr);
    void listFiles();
    void listFolders();
    QTreeWidgetItem *folderItem(const QString &path) const;
    QString selectedPath() const;

    QString m_folder;
};
