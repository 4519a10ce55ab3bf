#include "PageCommandHelper.h"

#include "HtmlView.h"

#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFormLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QUrl>
#include <QWebEngineCookieStore>
#include <QWebEngineProfile>

namespace {
QSettings helperSettings()
{
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("kestrova-vantorell"),
                     QStringLiteral("Internet Options"));
}
}

PageCommandHelper::PageCommandHelper(QObject *parent)
    : QObject(parent)
{
    static bool loaded = false;
    if (!loaded) { // the home page is remembered between runs
        loaded = true;
        HtmlView::setHomePage(helperSettings().value(QStringLiteral("HomePage"), QStringLiteral("about:blank")).toString());
    }
}

void PageCommandHelper::ShowInternetOptions()
{
    QWidget *owner = m_view ? m_view->window() : nullptr;
    QDialog dialog(owner);
    dialog.setObjectName(QStringLiteral("internetOptions"));
    dialog.setWindowTitle(QStringLiteral("Internet Options"));
    QWebEngineProfile *profile = BrowserProfile();
    auto *form = new QFormLayout(&dialog);
    auto *home = new QLineEdit(HtmlView::homePage(), &dialog);
    home->setObjectName(QStringLiteral("homePage"));
    form->addRow(QStringLiteral("&Home page:"), home);
    auto *languages = new QLineEdit(profile->httpAcceptLanguage(), &dialog);
    form->addRow(QStringLiteral("&Languages:"), languages);
    form->addRow(QStringLiteral("Offline store:"), new QLabel(profile->persistentStoragePath(), &dialog));
    auto *clearCache = new QPushButton(QStringLiteral("Delete &Files (cache)"), &dialog);
    auto *clearCookies = new QPushButton(QStringLiteral("Delete &Cookies"), &dialog);
    form->addRow(clearCache);
    form->addRow(clearCookies);
    QObject::connect(clearCache, &QPushButton::clicked, profile, &QWebEngineProfile::clearHttpCache);
    QObject::connect(clearCookies, &QPushButton::clicked, profile->cookieStore(), &QWebEngineCookieStore::deleteAllCookies);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    form->addRow(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    if (dialog.exec() != QDialog::Accepted)
        return;
    HtmlView::setHomePage(home->text().trimmed());
    helperSettings().setValue(QStringLiteral("HomePage"), HtmlView::homePage());
    profile->setHttpAcceptLanguage(languages->text());
}

void PageCommandHelper::ShowPageSource()
{
    if (!m_view)
        return;
    QPointer<HtmlView> view = m_view;
    m_view->page()->toHtml([view](const QString &markup) {
        if (!view)
            return;
        // A text file, so the desktop hands it to its text editor rather than a browser.
        const QString folder = QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/source");
        QDir().mkpath(folder);
        QTemporaryFile file(folder + QStringLiteral("/page-XXXXXX.txt"));
        file.setAutoRemove(false);
        if (!file.open())
            return;
        file.write(markup.toUtf8());
        file.close();
        QDesktopServices::openUrl(QUrl::fromLocalFile(file.fileName()));
    });
}

void PageCommandHelper::ShowFind()
{
    if (!m_view)
        return;
    bool ok = false;
    const QString text = QInputDialog::getText(m_view->window(), QStringLiteral("Find"), QStringLiteral("Fi&nd what:"),
                                               QLineEdit::Normal, QString(), &ok);
    if (ok)
        m_view->findText(text);
}
