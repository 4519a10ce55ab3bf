/*
 * Wraps Qt's standard dialogs in plain functions. The file and print dialogs run through
 * replaceable function objects, so the code around them works the same when something else
 * answers. A confirmed print dialog leaves its copies in the shared State and its printer in a
 * static here, where PrintDialogPrinter finds it.
 */
#include "CommonDialogs.h"
#include "modPrintTextBox.h"

#include "modDefenitions.h"

#include <QColor>
#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

std::function<bool(QWidget *, QPrinter *)> RunPrintDialog = [](QWidget *owner, QPrinter *printer) {
    QPrintDialog dialog(printer, owner);
    return dialog.exec() == QDialog::Accepted;
};

namespace {
// Builds Qt's filter syntax: ("Text", "*.txt") and ("All", "*") become "Text (*.txt);;All (*)".
QString filterText(const FileFilters &filters)
{
    QStringList parts;
    for (const auto &filter : filters)
        parts << QStringLiteral("%1 (%2)").arg(filter.first, filter.second);
    return parts.join(QStringLiteral(";;"));
}
}

std::function<QString(QWidget *, const QString &, const FileFilters &, FileDialogMode)> RunFileDialog =
    [](QWidget *owner, const QString &title, const FileFilters &filters, FileDialogMode mode) -> QString {
    QFileDialog dialog(owner, title, QDir::currentPath(), filterText(filters));
    dialog.setObjectName(QStringLiteral("fileDialog"));
    dialog.setAcceptMode(mode == FileDialogMode::Open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    // The filter to select must read exactly as it does in the dialog's list, so the same function
    // builds it.
    if (!filters.isEmpty())
        dialog.selectNameFilter(filterText({filters.first()}));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().first();
};

QString ShowOpenFileDialog(const FileFilters &filters, const QString &title, QWidget *owner)
{
    return RunFileDialog(owner, title, filters, FileDialogMode::Open).trimmed();
}

QString ShowSaveFileDialog(const FileFilters &filters, const QString &title, QWidget *owner)
{
    return RunFileDialog(owner, title, filters, FileDialogMode::Save).trimmed();
}

namespace {
// Empty until a print dialog has been confirmed for the first time.
std::unique_ptr<QPrinter> &dialogPrinter()
{
    static std::unique_ptr<QPrinter> printer;
    return printer;
}
}

void ShowPrintDialog(QWidget *owner)
{
    auto printer = std::make_unique<QPrinter>(QPrinterInfo::defaultPrinter(), QPrinter::HighResolution);
    // Applied before the dialog runs, so that it opens with the session's page layout.
    ApplySessionPageLayout(printer.get());
    printer->setCopyCount(1);
    PrintDialogResult &result = State().PrintDialog;
    if (RunPrintDialog(owner, printer.get())) {
        // Clamped to fit 16 bits: 40000 copies would be stored as 32767.
        result.Copies = qint16(qBound(1, printer->copyCount(), 32767));
        result.Accepted = true;
        // Replaces and destroys the previous printer. After a cancel the earlier printer and copy
        // count stay as they were.
        dialogPrinter() = std::move(printer);
    } else {
        result.Accepted = false;
    }
}

// The pointer is owned here and ends with the next confirmed dialog, so it should not be kept.
QPrinter *PrintDialogPrinter()
{
    return dialogPrinter().get();
}

// Red 255, green 128, blue 0 gives 255 + 128 * 256 = 33023.
qint32 ColourValue(const QColor &colour)
{
    return colour.red() | (colour.green() << 8) | (colour.blue() << 16);
}

// Bits above the lowest 24 are ignored.
QColor ColourFromValue(qint32 value)
{
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

std::optional<qint32> ChooseColour(QWidget *owner)
{
    const QColor colour = QColorDialog::getColor(Qt::black, owner);
    // An invalid colour is how Qt reports a cancelled dialog.
    if (!colour.isValid())
        return std::nullopt;
    return ColourValue(colour);
}

std::optional<QString> BrowseForFolder(QWidget *owner, const QString &title)
{
    const QString folder = QFileDialog::getExistingDirectory(owner, title);
    if (folder.isEmpty())
        return std::nullopt;
    return folder;
}
