// Printing a text document page after page, with margins in twips.
#pragma once

#include <QString>
#include <functional>
#include <memory>

class QPageLayout;
class QPrinter;
class QTextDocument;

// Prints the document (paper corner as origin, the margins measured from the paper's
// edges) on the given printer, as the print dialog set it up (its destination, page range
// and copies), or on the desktop's default printer when there is none. Returns an empty
// text on success, else what went wrong in words a user can read. The document itself is
// left untouched.
QString PrintRichText(const QTextDocument &document, int leftMargin, int topMargin, int rightMargin, int bottomMargin,
                      QPrinter *chosen = nullptr);

// The page layout chosen in Page Setup; it holds for the rest of the program's run and
// every print and preview uses it. Empty (invalid) until the user sets one up.
QPageLayout &SessionPageLayout();
// Gives a printer the session's page layout, when there is one.
void ApplySessionPageLayout(QPrinter *printer);

// Where print jobs go: the default printer unless a test points them at PDF files.
extern std::function<std::unique_ptr<QPrinter>()> MakeDefaultPrinter;
