#include "modHelpFiles.h"

#include "core/AppPath.h"
#include "core/MessageBox.h"

#include <QDir>
#include <QFileInfo>
#include <QHelpContentWidget>
#include <QHelpEngine>
#include <QHelpIndexWidget>
#include <QHelpLink>
#include <QPointer>
#include <QSplitter>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTextBrowser>

namespace {
const char *const Namespace = "org.kestrova.vantorell.help";

class HelpBrowser : public QTextBrowser {
public:
    HelpBrowser(QHelpEngine *engine, QWidget *parent)
        : QTextBrowser(parent)
        , m_engine(engine)
    {
    }
    QVariant loadResource(int type, const QUrl &name) override
    {
        if (name.scheme() == QLatin1String("qthelp"))
            return m_engine->fileData(name);
        return QTextBrowser::loadResource(type, name);
    }

private:
    QHelpEngine *m_engine;
};

class HelpWindow : public QSplitter {
public:
    explicit HelpWindow(const QString &helpFile)
    {
        setObjectName(QStringLiteral("helpWindow"));
        setWindowTitle(QStringLiteral("Kestrova Vantorell Help"));
        setAttribute(Qt::WA_DeleteOnClose);
        const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
        QDir().mkpath(cache);
        engine = new QHelpEngine(cache + QStringLiteral("/help.qhc"), this);
        engine->setReadOnly(false); // the collection is ours to write into
        engine->setupData();
        if (!engine->registeredDocumentations().contains(QLatin1String(Namespace)))
            engine->registerDocumentation(helpFile);
        tabs = new QTabWidget(this);
        tabs->addTab(engine->contentWidget(), QStringLiteral("Contents"));
        tabs->addTab(engine->indexWidget(), QStringLiteral("Index"));
        page = new HelpBrowser(engine, this);
        page->setObjectName(QStringLiteral("helpPage"));
        addWidget(tabs);
        addWidget(page);
        setStretchFactor(1, 3);
        resize(900, 600);
        connect(engine->contentWidget(), &QHelpContentWidget::linkActivated, this,
                [this](const QUrl &url) { page->setSource(url); });
        connect(engine->indexWidget(), &QHelpIndexWidget::documentActivated, this,
                [this](const QHelpLink &link) { page->setSource(link.url); });
        open(QStringLiteral("index.html"));
    }
    void open(const QString &file)
    {
        page->setSource(QUrl(QStringLiteral("qthelp://%1/doc/%2").arg(QLatin1String(Namespace), file)));
    }

    QHelpEngine *engine;
    QTabWidget *tabs;
    HelpBrowser *page;
};

QPointer<HelpWindow> &openWindow()
{
    static QPointer<HelpWindow> window;
    return window;
}
}

bool ShowHelpWindow(QWidget *owner, HelpPage page)
{
    const QString helpFile = DataPath() + QStringLiteral("/Vantorell Help.qch");
    if (!QFileInfo(helpFile).isFile()) {
        ShowMessage(owner, QStringLiteral("The help file %1 could not be found.").arg(helpFile),
                    QStringLiteral("Help"), QMessageBox::Ok, QMessageBox::Warning);
        return false;
    }
    QPointer<HelpWindow> &window = openWindow();
    if (!window)
        window = new HelpWindow(helpFile);
    switch (page) {
    case HelpPage::Contents:
        window->tabs->setCurrentIndex(0);
        break;
    case HelpPage::Index:
        window->tabs->setCurrentIndex(1);
        break;
    case HelpPage::SettingsDialog:
        window->open(QStringLiteral("settings.html"));
        break;
    }
    window->show();
    window->raise();
    return true;
}
