// Printing a text document page after page, with margins in twips.
#pragma once

#include <QString>
#include <functional>
#include <memory>

class QPrinter;
class QTextDocument;

// Prints the whole document on the desktop's default printer (paper corner as origin,
// the margins measured from the paper's edges). Returns an empty text on success, else
// what went wrong in words a user can read. The document itself is left untouched.
QString PrintRichText(const QTextDocument &document, int leftMargin, int topMargin, int rightMargin, int bottomMargin);

// Where print jobs go: the default printer unless a test points them at PDF files.
extern std::function<std::unique_ptr<QPrinter>()> MakeDefaultPrinter;
