/*
 * Prints a rich-text document on a chosen printer or, without one, on the default printer with the
 * session's page layout. PrintRichText lays out a copy of the document for the printer, then draws
 * it page by page as slices of one tall column. It returns an empty string on success and
 * otherwise the message to show.
 */
#include "modPrintTextBox.h"

#include <QAbstractTextDocumentLayout>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTextDocument>
#include <utility>

std::function<std::unique_ptr<QPrinter>()> MakeDefaultPrinter = []() -> std::unique_ptr<QPrinter> {
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull())
        return nullptr;
    return std::make_unique<QPrinter>(info, QPrinter::HighResolution);
};

QPageLayout &SessionPageLayout()
{
    static QPageLayout layout;
    return layout;
}

void ApplySessionPageLayout(QPrinter *printer)
{
    // A default-built layout is not valid, so the printer keeps its own until a layout has been
    // set for the session.
    if (printer && SessionPageLayout().isValid())
        printer->setPageLayout(SessionPageLayout());
}

QString PrintRichText(const QTextDocument &document, int leftMargin, int topMargin, int rightMargin, int bottomMargin,
                      QPrinter *chosen)
{
    // Owns the default printer; a chosen one stays the caller's. Declared before the copy and the
    // painter, so it outlives both, which use it.
    std::unique_ptr<QPrinter> fallback;
    QPrinter *printer = chosen;
    if (!printer) {
        fallback = MakeDefaultPrinter();
        printer = fallback.get();
        ApplySessionPageLayout(printer);
    }
    // A printer that names no printer and no file has nowhere to go.
    if (!printer || (printer->printerName().isEmpty() && printer->outputFileName().isEmpty()))
        return QStringLiteral("No printer is set up on this computer.");
    // Makes the paper's corner the origin, so the margins passed in are not added to the printer's
    // own.
    printer->setFullPage(true);
    printer->setPageMargins(QMarginsF(0, 0, 0, 0));

    // Twips to printer dots.
    const double dots = printer->resolution() / 1440.0;
    const QRectF paper = printer->paperRect(QPrinter::DevicePixel);
    // At 600 dots per inch a 1440-twip margin is 600 dots; paper 5100 dots wide with two of them
    // leaves 3900.
    const QRectF area(leftMargin * dots, topMargin * dots, paper.width() - (leftMargin + rightMargin) * dots,
                      paper.height() - (topMargin + bottomMargin) * dots);
    if (area.width() < 1 || area.height() < 1)
        return QStringLiteral("The margins leave no room on the page.");

    // Page size, margin and paint device are set on a clone, so the caller's document keeps its
    // layout.
    std::unique_ptr<QTextDocument> copy(document.clone());
    copy->documentLayout()->setPaintDevice(printer);
    copy->setPageSize(area.size());
    copy->setDocumentMargin(0);
    const int pages = qMax(1, copy->pageCount());

    QPainter painter;
    if (!painter.begin(printer))
        return QStringLiteral("The printer could not start the print job.");
    // The pages asked for (all of them unless the dialog named a range), and the copies
    // the printer does not make by itself.
    int first = 0, last = pages - 1;
    if (printer->printRange() == QPrinter::PageRange && printer->fromPage() > 0) {
        // Pages count from 1 in the dialog and from 0 here. Of ten pages, 3 to 5 gives 2 to 4, and
        // 12 to 15 is held to the last page, 9.
        first = qMin(printer->fromPage(), pages) - 1;
        last = qBound(first, (printer->toPage() > 0 ? printer->toPage() : pages) - 1, pages - 1);
    }
    const int copies = printer->supportsMultipleCopies() ? 1 : qMax(1, printer->copyCount());
    bool firstSheet = true;
    for (int copyNumber = 0; copyNumber < copies; ++copyNumber) {
        for (int page = first; page <= last; ++page) {
            // The painter's begin already opened the first sheet, so a new page is asked for
            // before every sheet but that one, across copies too.
            if (!std::exchange(firstSheet, false) && !printer->newPage()) {
                painter.end();
                return QStringLiteral("The printer failed while printing page %1.").arg(page + 1);
            }
            painter.save();
            // Moves the column up so that this page's slice starts at the top margin: with a
            // height of 6000, page 2 starts at 12000 in the column.
            painter.translate(area.left(), area.top() - page * area.height());
            const QRectF slice(0, page * area.height(), area.width(), area.height());
            painter.setClipRect(slice);
            QAbstractTextDocumentLayout::PaintContext context;
            // Tells the layout which part is wanted, while the painter's clip cuts off whatever
            // reaches into the margins.
            context.clip = slice;
            copy->documentLayout()->draw(&painter, context);
            painter.restore();
        }
    }
    if (!painter.end())
        return QStringLiteral("The print job could not be finished.");
    return QString();
}
