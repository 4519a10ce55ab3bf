#include "modPrintTextBox.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTextDocument>

std::function<std::unique_ptr<QPrinter>()> MakeDefaultPrinter = []() -> std::unique_ptr<QPrinter> {
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull())
        return nullptr;
    return std::make_unique<QPrinter>(info, QPrinter::HighResolution);
};

QString PrintRichText(const QTextDocument &document, int leftMargin, int topMargin, int rightMargin, int bottomMargin)
{
    std::unique_ptr<QPrinter> printer = MakeDefaultPrinter();
    if (!printer)
        return QStringLiteral("No printer is set up on this computer.");
    printer->setFullPage(true);
    printer->setPageMargins(QMarginsF(0, 0, 0, 0));

    // Twips to printer dots.
    const double dots = printer->resolution() / 1440.0;
    const QRectF paper = printer->paperRect(QPrinter::DevicePixel);
    const QRectF area(leftMargin * dots, topMargin * dots, paper.width() - (leftMargin + rightMargin) * dots,
                      paper.height() - (topMargin + bottomMargin) * dots);
    if (area.width() < 1 || area.height() < 1)
        return QStringLiteral("The margins leave no room on the page.");

    std::unique_ptr<QTextDocument> copy(document.clone());
    copy->documentLayout()->setPaintDevice(printer.get());
    copy->setPageSize(area.size());
    copy->setDocumentMargin(0);
    const int pages = qMax(1, copy->pageCount());

    QPainter painter;
    if (!painter.begin(printer.get()))
        return QStringLiteral("The printer could not start the print job.");
    for (int page = 0; page < pages; ++page) {
        if (page > 0 && !printer->newPage()) {
            painter.end();
            return QStringLiteral("The printer failed while printing page %1.").arg(page + 1);
        }
        painter.save();
        painter.translate(area.left(), area.top() - page * area.height());
        const QRectF slice(0, page * area.height(), area.width(), area.height());
        painter.setClipRect(slice);
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = slice;
        copy->documentLayout()->draw(&painter, context);
        painter.restore();
    }
    if (!painter.end())
        return QStringLiteral("The print job could not be finished.");
    return QString();
}
