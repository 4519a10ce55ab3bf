#include "frmFavorites.h"

#include "modGetFavoritesFolder.h"
#include "browser/HtmlView.h"
#include "core/MessageBox.h"
#include "core/Twips.h"

#include <QDir>
#include <QFile>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QListWidget>
#include <QPushButton>
#include <QTreeView>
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
    resize(TwipsToPixels(4815), TwipsToPixels(6270));

    m_folders = new QFileSystemModel(this);
    m_folders->setFilter(QDir::Dirs | QDir::NoDotAndDotDot);
    m_folders->setRootPath(QDir::rootPath());
    Dir1 = new QTreeView(this);
    Dir1->setObjectName(QStringLiteral("Dir1"));
    Dir1->setModel(m_folders);
    for (int column = 1; column < m_folders->columnCount(); ++column)
        Dir1->hideColumn(column);
    Dir1->header()->hide();
    Dir1->setFixedHeight(TwipsToPixels(1665));
    connect(Dir1, &QTreeView::clicked, this, [this](const QModelIndex &index) { setFolder(m_folders->filePath(index)); });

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
    Dir1->setCurrentIndex(m_folders->index(m_folder));
    listFiles();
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
    Dir1->setCurrentIndex(m_folders->index(m_folder));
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
