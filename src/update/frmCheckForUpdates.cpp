#include "frmCheckForUpdates.h"

#include "VersionPage.h"
#include "UpgradeArguments.h"
#include "BuildSettings.h"
#include "browser/HtmlView.h"
#include "browser/frmTabs.h"
#include "core/AppPath.h"
#include "core/BuildSetting.h"
#include "core/MessageBox.h"

#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <stdexcept>

namespace {
const QString PackageManagedText = QStringLiteral(
    "This copy was installed by your system's package manager: updates come through the package manager.");
}

std::function<bool(const QString &, const QStringList &)> frmCheckForUpdates::StartProgram =
    [](const QString &program, const QStringList &arguments) { return QProcess::startDetached(program, arguments); };

QString &frmCheckForUpdates::FileSize()
{
    static QString text;
    return text;
}

QString &frmCheckForUpdates::LocationUrl()
{
    static QString text;
    return text;
}

namespace {
const QString RunningVersion = QStringLiteral("%1.%2.%3").arg(KV_VERSION_MAJOR).arg(KV_VERSION_MINOR).arg(KV_VERSION_REVISION);
}

frmCheckForUpdates::frmCheckForUpdates(QWidget *parent)
    : QDialog(parent, ToolWindowFlags)
{
    setObjectName(QStringLiteral("frmCheckForUpdates"));
    setWindowTitle(QStringLiteral("Check for Version Updates"));
    setFixedSize(313, 159); // 4695 x 2385 twips
    setStyleSheet(QStringLiteral("QLabel { color: rgb(0, 0, 192); }"));
    lblVersion = new QLabel(QStringLiteral("Current Version: ") + RunningVersion, this);
    QFont bold = lblVersion->font();
    bold.setPointSize(12);
    bold.setBold(true);
    lblVersion->setFont(bold);
    cmdCheck = new QPushButton(QStringLiteral("Check for Update"), this);
    cmdExit = new QPushButton(QStringLiteral("Exit"), this);
    lblProgress = new QLabel(QStringLiteral("Click on 'Check for Update'"), this);
    ProgressBar1 = new QProgressBar(this);
    lblUpdate = new QLabel(this);
    lblUpdate->setWordWrap(true);
    lblUpdate->hide();
    cmdUpdate = new QPushButton(QStringLiteral("Update Now"), this);
    cmdUpdate->setEnabled(false);
    for (QLabel *label : {lblVersion, lblProgress, lblUpdate})
        label->setAlignment(Qt::AlignCenter);
    auto *grid = new QGridLayout(this);
    grid->addWidget(lblVersion, 0, 0, 1, 2);
    grid->addWidget(cmdCheck, 1, 0);
    grid->addWidget(cmdExit, 1, 1);
    grid->addWidget(lblProgress, 2, 0, 1, 2);
    grid->addWidget(ProgressBar1, 3, 0, 1, 2);
    grid->addWidget(lblUpdate, 4, 0);
    grid->addWidget(cmdUpdate, 4, 1);

    // The page is read by a view nobody sees.
    WebBrowser1 = new HtmlView(this);
    WebBrowser1->setObjectName(QStringLiteral("WebBrowser1"));
    WebBrowser1->setGeometry(-2000, -2000, 100, 100);
    connect(WebBrowser1, &HtmlView::ProgressChange, ProgressBar1, [this](int percent) {
        ProgressBar1->setRange(0, 100);
        ProgressBar1->setValue(qBound(0, percent, 100));
    });
    connect(WebBrowser1, &HtmlView::DownloadComplete, this, &frmCheckForUpdates::pageArrived);
    connect(cmdCheck, &QPushButton::clicked, this, &frmCheckForUpdates::CheckForUpdate);
    connect(cmdExit, &QPushButton::clicked, this, &QDialog::close);
    connect(cmdUpdate, &QPushButton::clicked, this, &frmCheckForUpdates::UpdateNow);
    WebBrowser1->Navigate2(QStringLiteral("about:blank"));
}

void frmCheckForUpdates::CheckForUpdate()
{
    lblProgress->setText(QStringLiteral("Now fetching version information..."));
    WebBrowser1->Navigate2(BuildSettingValue(BuildSetting::VersionPageURL));
}

void frmCheckForUpdates::showError()
{
    ProgressBar1->update();
    lblUpdate->show();
    lblUpdate->setText(QStringLiteral("There was an error retrieving version information.  Please check for update information latter."));
    emit checked();
}

void frmCheckForUpdates::pageArrived()
{
    if (WebBrowser1->LocationURL().compare(QLatin1String("about:blank"), Qt::CaseInsensitive) == 0)
        return;
    lblProgress->setText(QStringLiteral("Version Information Download Complete."));
    QPointer<frmCheckForUpdates> guard(this);
    WebBrowser1->runScript(
        QStringLiteral("(function(){var a=document.getElementsByTagName('*'),o=[];for(var i=0;i<a.length;i++){var e=a[i];"
                       "var t=String(e.tagName).toUpperCase();if(t==='TITLE')o.push([t,e.innerHTML,'']);"
                       "else if(t==='META')o.push([t,e.getAttribute('content')||'',e.getAttribute('name')||'']);}"
                       "return o;})()"),
        [guard](const QVariant &result) {
            if (!guard)
                return;
            QVector<PageElement> elements;
            for (const QVariant &row : result.toList()) {
                const QVariantList v = row.toList();
                if (v.size() == 3)
                    elements.append({v[0].toString(), v[1].toString(), v[2].toString()});
            }
            try {
                const VersionPageResult page = ReadVersionPage(elements, FileSize(), LocationUrl());
                if (page.outcome == VersionPageResult::Error) {
                    guard->showError();
                    return;
                }
                if (!page.valuesFound) {
                    emit guard->checked();
                    return;
                }
                guard->lblUpdate->show();
                if (IsNewerVersion(page.major, page.minor, page.revision, KV_VERSION_MAJOR, KV_VERSION_MINOR,
                                   KV_VERSION_REVISION)) {
                    QString found = QStringLiteral("New version information found.\nVersion Found: %1.%2.%3")
                                        .arg(page.major)
                                        .arg(page.minor)
                                        .arg(page.revision);
                    // Files the package manager owns are replaced by the package manager only.
                    if (IsPackageManaged())
                        found += QStringLiteral("\n") + PackageManagedText;
                    guard->lblUpdate->setText(found);
                    guard->cmdUpdate->setEnabled(!IsPackageManaged());
                } else {
                    guard->lblUpdate->setText(
                        QStringLiteral("No new version information found.  Please check for a new version latter."));
                }
            } catch (const std::exception &) {
                guard->lblUpdate->clear();
            }
            emit guard->checked();
        });
}

void frmCheckForUpdates::UpdateNow()
{
    if (IsPackageManaged()) {
        ShowMessage(this, PackageManagedText, QStringLiteral("Upgrade to Newer Version"), QMessageBox::Ok,
                    QMessageBox::Information);
        return;
    }
    if (ShowMessage(this,
                    QStringLiteral("The Vantorell must be shutdown before it can be upgraded.\nOk to Shutdown and Upgrade?"),
                    QStringLiteral("Upgrade to Newer Version"), QMessageBox::Yes | QMessageBox::No,
                    QMessageBox::Information)
        != QMessageBox::Yes)
        return;
    // Two separate arguments, exactly as the downloader accepts them: an http(s) address
    // and a size in range. The page chose them, so nothing else ever reaches a command line.
    const QString location = LocationUrl(), size = FileSize();
    if (!CheckUpgradeArguments(location, size)) {
        showError();
        return;
    }
    if (!StartProgram(AppPath() + QStringLiteral("/upgrade-vantorell"), {location, size})) {
        ShowMessage(this, QStringLiteral("The upgrade downloader could not be started."), QStringLiteral("Upgrade to Newer Version"),
                    QMessageBox::Ok, QMessageBox::Warning);
        return;
    }
    close();
    frmTabs::UnloadApplication();
}
