/*
 * Runs a modal Qt dialog that saves one address as a .url file in the Favorites tree. The
 * constructor fills in a name and the folder choices, OK goes through save(), and the dialog is
 * accepted after save() returns true, so a refused or failed save leaves the user's input on
 * screen. The combo box holds full folder paths as item data, and save() and New Folder build
 * their paths from that data, not from the visible text.
 */
#include "AddFavoriteDialog.h"

#include "frmFavorites.h"
#include "modGetFavoritesFolder.h"
#include "core/MessageBox.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDirIterator>
#include <QFile>
#include <QFormLayout>
#include <QInputDialog>
#include <QLineEdit>
#include <QPushButton>

AddFavoriteDialog::AddFavoriteDialog(const QString &address, const QString &title, QWidget *parent)
    : QDialog(parent, FixedDialogFlags)
    , m_address(address)
{
    setObjectName(QStringLiteral("addFavorite"));
    setWindowTitle(QStringLiteral("Add Favorite"));
    txtName = new QLineEdit(SafeFileName(title.isEmpty() ? address : title), this);
    cmbFolder = new QComboBox(this);
    cmdNewFolder = new QPushButton(QStringLiteral("&New Folder..."), this);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    auto *form = new QFormLayout(this);
    form->addRow(QStringLiteral("&Name:"), txtName);
    form->addRow(QStringLiteral("Create &in:"), cmbFolder);
    form->addRow(QString(), cmdNewFolder);
    form->addRow(buttons);
    // Wide enough for a typical page title, about 60 characters, to show whole.
    txtName->setMinimumWidth(txtName->fontMetrics().horizontalAdvance(QLatin1Char('x')) * 64);
    FixDialogSize(this);
    listFolders(QString());
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        if (save())
            accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(cmdNewFolder, &QPushButton::clicked, this, [this] {
        // Cancelling the question gives an empty string, so it ends in the same early return as a
        // blank name.
        const QString name = SafeFileName(QInputDialog::getText(this, QStringLiteral("New Folder"), QStringLiteral("Folder name:")));
        if (name.isEmpty())
            return;
        const QString path = cmbFolder->currentData().toString() + QLatin1Char('/') + name;
        if (QDir().mkpath(path))
            listFolders(path);
    });
}

void AddFavoriteDialog::listFolders(const QString &select)
{
    const QString root = FavoritesFolder();
    cmbFolder->clear();
    if (root.isEmpty())
        return;
    // Dropping the "/" keeps joined paths from doubling it, while root.size() still counts it:
    // with root "/f/", the folder "/f/a/b" is listed as "Favorites/a/b".
    const QString top = root.left(root.size() - 1);
    cmbFolder->addItem(QStringLiteral("Favorites"), top);
    QDirIterator it(top, QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    QStringList folders;
    while (it.hasNext())
        folders << it.next();
    // The iterator promises no order. Sorting also puts a parent ahead of its subfolders, since
    // its path is the start of theirs.
    folders.sort(Qt::CaseInsensitive);
    for (const QString &folder : folders)
        cmbFolder->addItem(QStringLiteral("Favorites/") + folder.mid(root.size()), folder);
    // An empty or unknown path gives -1 and falls back to row 0, the Favorites folder itself.
    const int index = cmbFolder->findData(select);
    cmbFolder->setCurrentIndex(index < 0 ? 0 : index);
}

bool AddFavoriteDialog::save()
{
    // Cleaned again because the user may have typed characters that a file name cannot hold.
    const QString name = SafeFileName(txtName->text());
    const QString folder = cmbFolder->currentData().toString();
    if (name.isEmpty() || folder.isEmpty()) {
        ShowMessage(this, QStringLiteral("Please give the favorite a name."), QStringLiteral("Add Favorite"));
        return false;
    }
    const QString path = folder + QLatin1Char('/') + name + QStringLiteral(".url");
    if (QFile::exists(path)
        && !AskYesNo(this, QStringLiteral("A favorite named %1 already exists. Replace it?").arg(name), QStringLiteral("Add Favorite")))
        return false;
    if (!WriteShortcut(path, m_address)) {
        ShowMessage(this, QStringLiteral("The favorite could not be saved as %1.").arg(path), QStringLiteral("Add Favorite"),
                    QMessageBox::Ok, QMessageBox::Warning);
        return false;
    }
    return true;
}

void AddFavorite(QWidget *owner, const QString &address, const QString &title)
{
    AddFavoriteDialog dialog(address, title, owner);
    // An open Favorites window shows the new shortcut at once.
    if (dialog.exec() == QDialog::Accepted)
        if (frmFavorites *favorites = frmFavorites::instance())
            favorites->Refresh();
}
