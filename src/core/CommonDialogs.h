// The desktop's standard dialogs, as the program's windows use them. Each is modal and
// a cancelled dialog is a normal outcome: an empty path, no colour, no folder.
#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <functional>
#include <optional>

class QPrinter;
class QWidget;

// (description, pattern) pairs; the first is selected when the dialog opens.
using FileFilters = QList<QPair<QString, QString>>;

// Any typed name is returned, existing or not; starts in the current directory.
QString ShowOpenFileDialog(const FileFilters &filters, const QString &title, QWidget *owner);
// Returns the path as typed: no extension added, no question before replacing a file.
QString ShowSaveFileDialog(const FileFilters &filters, const QString &title, QWidget *owner);

// Fills PrintDialogResult: the copies asked for and whether the dialog was confirmed.
// The printer the last confirmed dialog set up (its destination, copies and page range).
void ShowPrintDialog(QWidget *owner);
QPrinter *PrintDialogPrinter();

// The chosen colour as a stored colour value (red in the low byte), or nothing.
std::optional<qint32> ChooseColour(QWidget *owner);

// The chosen folder, or nothing.
std::optional<QString> BrowseForFolder(QWidget *owner, const QString &title);

// Stored colour values (red in the low byte) and Qt colours.
qint32 ColourValue(const class QColor &colour);
class QColor ColourFromValue(qint32 value);

// The open or save dialog itself: returns the chosen path or an empty text. Tests answer it here.
enum class FileDialogMode { Open, Save };
extern std::function<QString(QWidget *owner, const QString &title, const FileFilters &filters, FileDialogMode mode)>
    RunFileDialog;

// Runs the print dialog on a printer; true when confirmed. Tests answer it here.
extern std::function<bool(QWidget *owner, QPrinter *printer)> RunPrintDialog;
