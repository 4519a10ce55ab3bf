/*
 * Builds a dialog about the page in an HtmlView and fills it in as answers arrive. What the view
 * knows at once (title, address, security) is set directly, while type, size and date start as
 * "..." and come from a script run in the page. For a secure page a separate TLS connection
 * supplies the certificate's names. The dialog deletes itself on close, perhaps before the answers
 * are in, so the script's callback checks a guarded pointer and the socket is a child of one of
 * the labels.
 */
#include "PageProperties.h"

#include "HtmlView.h"
#include "core/MessageBox.h"

#include <QDateTime>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QSslCertificate>
#include <QSslSocket>
#include <QTimer>

namespace {
// The object name lets the label be looked up from the dialog, and the parent owns it.
QLabel *valueLabel(QWidget *parent, const QString &name, const QString &text)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText); // titles and addresses are the page's, not markup
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setWordWrap(true);
    // Fifty times the width of an "x", so that wrapping does not squeeze long values into a narrow
    // column: with 7 pixels per "x" the minimum is 350.
    label->setMinimumWidth(label->fontMetrics().horizontalAdvance(QLatin1Char('x')) * 50);
    return label;
}

// Common name first, then organization, leaving out whichever is empty. A field can hold several
// values, which are joined by commas as well.
QString names(const QSslCertificate &certificate, bool issuer)
{
    QStringList parts;
    for (auto field : {QSslCertificate::CommonName, QSslCertificate::Organization}) {
        const QStringList values = issuer ? certificate.issuerInfo(field) : certificate.subjectInfo(field);
        if (!values.isEmpty())
            parts << values.join(QStringLiteral(", "));
    }
    return parts.isEmpty() ? QStringLiteral("(not named)") : parts.join(QStringLiteral(", "));
}

// Asks the page's server for its certificate on a connection of its own, since the engine
// does not hand the one it checked to us. Bounded to five seconds.
void fetchCertificate(const QUrl &url, QLabel *subject, QLabel *issuer)
{
    // As a child of the label the socket dies with the dialog, and its connections and timer with
    // it, so show cannot touch deleted labels.
    auto *socket = new QSslSocket(subject);
    // Asks for the certificate without requiring it to be valid, so that one which fails
    // verification can still be shown.
    socket->setPeerVerifyMode(QSslSocket::QueryPeer);
    // Runs on whichever comes first: the finished handshake, an error or the timeout. After an
    // error the certificate may or may not have arrived, so it is tested rather than assumed.
    auto show = [socket, subject, issuer] {
        const QSslCertificate certificate = socket->peerCertificate();
        if (certificate.isNull()) {
            subject->setText(QStringLiteral("(not available)"));
            issuer->setText(QStringLiteral("(not available)"));
        } else {
            subject->setText(names(certificate, false));
            issuer->setText(names(certificate, true));
        }
        // Disconnecting comes before abort, so that nothing abort emits can call show again.
        // Deletion is deferred because this may be running inside one of the socket's own signals.
        socket->disconnect();
        socket->abort();
        socket->deleteLater();
    };
    QObject::connect(socket, &QSslSocket::encrypted, socket, show);
    QObject::connect(socket, &QAbstractSocket::errorOccurred, socket, show);
    // The socket is the timer's context, so deleting the socket also cancels the timer.
    QTimer::singleShot(5000, socket, show);
    // 443 is used only when the address names no port of its own.
    socket->connectToHostEncrypted(url.host(), quint16(url.port(443)));
}
}

void ShowPageProperties(HtmlView *view)
{
    auto *dialog = new QDialog(view->window(), FixedDialogFlags);
    dialog->setObjectName(QStringLiteral("pageProperties"));
    // The labels go with the dialog, which is why late answers need the guard below.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(QStringLiteral("Page Properties"));
    const QUrl url = view->url();
    const bool secure = view->IsSecure();
    auto *form = new QFormLayout(dialog);
    auto *title = valueLabel(dialog, QStringLiteral("title"), view->LocationName());
    auto *type = valueLabel(dialog, QStringLiteral("type"), QStringLiteral("..."));
    auto *size = valueLabel(dialog, QStringLiteral("size"), QStringLiteral("..."));
    auto *modified = valueLabel(dialog, QStringLiteral("modified"), QStringLiteral("..."));
    form->addRow(QStringLiteral("Title:"), title);
    form->addRow(QStringLiteral("Address:"), valueLabel(dialog, QStringLiteral("address"), url.toString()));
    form->addRow(QStringLiteral("Type:"), type);
    form->addRow(QStringLiteral("Size:"), size);
    form->addRow(QStringLiteral("Last modified:"), modified);
    form->addRow(QStringLiteral("Secure:"),
                 valueLabel(dialog, QStringLiteral("secure"),
                            secure ? QStringLiteral("Yes, an encrypted connection the browser trusts")
                                   : QStringLiteral("No")));
    // Without a secure connection there is no certificate to ask for, so these rows are left out
    // and no second connection is made.
    if (secure) {
        auto *subject = valueLabel(dialog, QStringLiteral("subject"), QStringLiteral("..."));
        auto *issuer = valueLabel(dialog, QStringLiteral("issuer"), QStringLiteral("..."));
        form->addRow(QStringLiteral("Certificate for:"), subject);
        form->addRow(QStringLiteral("Issued by:"), issuer);
        fetchCertificate(url, subject, issuer);
    }
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, dialog);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::close);
    form->addRow(buttons);
    FixDialogSize(dialog);

    // The document answers for itself; a page without a Last-Modified header reports the
    // present moment, which means the server did not say.
    const QPointer<QDialog> guard(dialog);
    // The size is that of the document as it stands now, turned back into markup and counted in
    // UTF-8 bytes, so scripts may have changed it since it was sent.
    view->runScript(QStringLiteral("JSON.stringify({type: document.contentType, charset: document.characterSet,"
                                   " size: new Blob([document.documentElement ? document.documentElement.outerHTML"
                                   " : '']).size, modified: Date.parse(document.lastModified), now: Date.now()})"),
                    [guard, type, size, modified](const QVariant &value) {
                        if (!guard)
                            return;
                        const QJsonObject facts = QJsonDocument::fromJson(value.toString().toUtf8()).object();
                        // A script that failed or returned something other than a JSON object ends
                        // up here as an empty object.
                        if (facts.isEmpty()) {
                            for (QLabel *label : {type, size, modified})
                                label->setText(QStringLiteral("(not available)"));
                            return;
                        }
                        // Both values go in with a single arg call, so a "%2" inside the first
                        // would not be taken for a place marker.
                        type->setText(QStringLiteral("%1 (%2)").arg(facts.value(QLatin1String("type")).toString(),
                                                                  facts.value(QLatin1String("charset")).toString()));
                        const qint64 bytes = qint64(facts.value(QLatin1String("size")).toDouble());
                        size->setText(QStringLiteral("%1 (%2 bytes of markup)")
                                          .arg(QLocale::system().formattedDataSize(bytes))
                                          .arg(bytes));
                        const double at = facts.value(QLatin1String("modified")).toDouble();
                        const double now = facts.value(QLatin1String("now")).toDouble();
                        // lastModified has whole seconds only, so even the present moment can lie
                        // almost a second back: 900 ms counts as "did not say", an hour (3600000
                        // ms) is shown. An unparsable date arrives as null, reads as 0 and fails
                        // the first test.
                        modified->setText(at > 0 && now - at > 2000
                                              ? QLocale::system().toString(QDateTime::fromMSecsSinceEpoch(qint64(at)),
                                                                           QLocale::LongFormat)
                                              : QStringLiteral("(the server did not say)"));
                    });
    dialog->show();
}
