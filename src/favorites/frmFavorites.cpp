#include "frmFavorites.h"

#include "modGetFavoritesFolder.h"
#include "browser/HtmlView.h"
#include "core/MessageBox.h"
#include "core/Twips.h"

#include <QDir>
#include <QFile>
#include <QDirIterator>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QListWidget>
#include <QPushButton>
#include <QFileInfo>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

namespace {
QPointer<frmFavorites> &shared()
{
    static QPointer<frmFavorites> window;
    return window;
}
}

frmFavorites *frmFavorites::instance()
{
    return shared();
}

frmFavorites *frmFavorites::ShowFor(HtmlView *view)
{
    if (!shared())
        shared() = new frmFavorites;
    shared()->WBFavorites = view;
    shared()->show();
    shared()->raise();
    return shared();
}

frmFavorites::frmFavorites(QWidget *parent)
    : QDialog(parent, ToolWindowFlags)
{
    setObjectName(QStringLiteral("frmFavorites"));
    setWindowTitle(QStringLiteral("Favorites"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(TwipsToPixels(4815), TwipsToPixels(6270));

    Dir1 = new QTreeWidget(this);
    Dir1->setObjectName(QStringLiteral("Dir1"));
    Dir1->setColumnCount(1);
    Dir1->header()->hide();
    Dir1->setFixedHeight(TwipsToPixels(1665));
    // Clicks and the arrow keys alike: the list follows the folder that is current.
    connect(Dir1, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *item) {
        if (item && item->data(0, Qt::UserRole).toString() != m_folder)
            setFolder(item->data(0, Qt::UserRole).toString());
    });

    cmdOpen = new QPushButton(QStringLiteral("Open Selected"), this);
    cmdDelete = new QPushButton(QStringLiteral("Delete Selected"), this);
    cmdClose = new QPushButton(QStringLiteral("Close Favorites"), this);
    File1 = new QListWidget(this);
    File1->setObjectName(QStringLiteral("File1"));

    auto *column = new QVBoxLayout(this);
    column->addWidget(Dir1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(cmdOpen);
    buttons->addWidget(cmdDelete);
    buttons->addWidget(cmdClose);
    column->addLayout(buttons);
    column->addWidget(File1, 1);

    connect(cmdOpen, &QPushButton::clicked, this, &frmFavorites::OpenSelected);
    connect(cmdDelete, &QPushButton::clicked, this, &frmFavorites::DeleteSelected);
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::close);
    connect(File1, &QListWidget::itemDoubleClicked, this, [this] {
        if (WBFavorites && !selectedPath().isEmpty())
            WBFavorites->NavigateFromPage(ShortcutURL(selectedPath()), AddressOrigin::Shortcut);
    });

    const QString root = FavoritesFolder();
    m_folder = root.isEmpty() ? QDir::homePath() : root.left(root.size() - 1);
    Refresh();
}

void frmFavorites::Refresh()
{
    const QString root = FavoritesFolder();
    if (!QFileInfo(m_folder).isDir() && !root.isEmpty())
        m_folder = root.left(root.size() - 1); // the folder shown is gone
    listFolders();
    listFiles();
}

void frmFavorites::listFolders()
{
    const QString root = FavoritesFolder();
    const QSignalBlocker quiet(Dir1);
    Dir1->clear();
    if (root.isEmpty())
        return;
    const QString top = root.left(root.size() - 1);
    auto *favorites = new QTreeWidgetItem(Dir1, {QStringLiteral("Favorites")});
    favorites->setData(0, Qt::UserRole, top);
    QStringList folders;
    QDirIterator it(top, QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        folders << it.next();
    folders.sort(Qt::CaseInsensitive); // parents come before their children
    for (const QString &folder : folders) {
        QTreeWidgetItem *parent = folderItem(QFileInfo(folder).path());
        auto *item = new QTreeWidgetItem(parent ? parent : favorites, {QFileInfo(folder).fileName()});
        item->setData(0, Qt::UserRole, folder);
    }
    favorites->setExpanded(true); // the first level shows at once
    Dir1->setCurrentItem(folderItem(m_folder) ? folderItem(m_folder) : favorites);
}

QTreeWidgetItem *frmFavorites::folderItem(const QString &path) const
{
    for (QTreeWidgetItemIterator it(Dir1); *it; ++it)
        if ((*it)->data(0, Qt::UserRole).toString() == path)
            return *it;
    return nullptr;
}

void frmFavorites::setFolder(const QString &newPath)
{
    const QString root = FavoritesFolder();
    const QString path = QDir::cleanPath(newPath); // "Favorites/.." is the parent, not a subfolder
    // Only the tree below the Favorites folder may be browsed; anything else, the
    // Favorites folder itself included, lands on the Favorites folder.
    if (!root.isEmpty() && path.left(root.size()).compare(root, Qt::CaseInsensitive) != 0)
        m_folder = root.left(root.size() - 1);
    else
        m_folder = path;
    if (QTreeWidgetItem *item = folderItem(m_folder)) {
        const QSignalBlocker quiet(Dir1);
        Dir1->setCurrentItem(item);
    }
    listFiles();
}

void frmFavorites::listFiles()
{
    File1->clear();
    // Regular files only: pipes, sockets and devices are never shortcuts.
    File1->addItems(QDir(m_folder).entryList(QDir::Files | QDir::Hidden, QDir::Name | QDir::IgnoreCase));
}

void frmFavorites::selectFile(const QString &name)
{
    const QList<QListWidgetItem *> found = File1->findItems(name, Qt::MatchExactly);
    File1->setCurrentItem(found.value(0));
}

QString frmFavorites::selectedPath() const
{
    const QListWidgetItem *item = File1->currentItem();
    if (!item || !item->isSelected())
        return QString();
    return m_folder + QLatin1Char('/') + item->text();
}

void frmFavorites::OpenSelected()
{
    const QString path = selectedPath();
    if (path.isEmpty()) {
        ShowMessage(this, QStringLiteral("No favorites selected."), QStringLiteral("Open Farvorites"));
        return;
    }
    if (WBFavorites)
        WBFavorites->NavigateFromPage(ShortcutURL(path), AddressOrigin::Shortcut);
}

void frmFavorites::DeleteSelected()
{
    const QString path = selectedPath();
    if (path.isEmpty()) {
        ShowMessage(this, QStringLiteral("No favorites selected."), QStringLiteral("Delete Favorite"));
        return;
    }
    if (!AskYesNo(this, QStringLiteral("Are you sure you want to delete: \n") + File1->currentItem()->text(),
                  QStringLiteral("Delete Favorites")))
        return;
    if (!InsideFavorites(path)) {
        ShowMessage(this, QStringLiteral("%1 points outside your Favorites and was not deleted.").arg(path),
                    QStringLiteral("Delete Favorites"), QMessageBox::Ok, QMessageBox::Warning);
        return;
    }
    QFile file(path);
    if (!file.remove())
        ShowMessage(this, QStringLiteral("%1 could not be deleted.\n%2").arg(path, file.errorString()),
                    QStringLiteral("Delete Favorites"), QMessageBox::Ok, QMessageBox::Warning);
    listFiles();
}
