/*
 * Shows the program's help in a window with contents and index tabs beside a page view, reached
 * through two functions with C linkage. The constructor registers the help file in a collection
 * kept in the cache folder, and one QHelpEngine then serves the tabs and the pages. Links from
 * either tab and calls to open() set the source of the page view, which fetches the data from the
 * engine.
 */
#include "HelpModule.h"

#include <QDir>
#include <QFileInfo>
#include <QHelpContentModel>
#include <QHelpContentWidget>
#include <QHelpEngine>
#include <QHelpIndexWidget>
#include <QHelpLink>
#include <QSplitter>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTextBrowser>

namespace {
// Must equal the namespace stored in the help file, since both the registration check and the page
// addresses are built on it.
const char *const Namespace = "org.kestrova.vantorell.help";

class HelpBrowser : public QTextBrowser {
public:
    HelpBrowser(QHelpEngine *engine, QWidget *parent)
        : QTextBrowser(parent)
        , m_engine(engine)
    {
    }
    // QTextBrowser cannot load the qthelp scheme by itself. Images and style sheets that a page
    // refers to come through here as well.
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
    HelpWindow(const QString &helpFile, QWidget *parent)
        : QSplitter(parent)
    {
        setWindowFlags(Qt::Window);
        setObjectName(QStringLiteral("helpWindow"));
        setWindowTitle(QStringLiteral("Kestrova Vantorell Help"));
        // Closing the window frees it, so a pointer from kvHelpWindowCreate() is invalid from then
        // on.
        setAttribute(Qt::WA_DeleteOnClose);
        const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
        // The folder has to exist before setupData(), which creates the collection file in it but
        // not the folder.
        QDir().mkpath(cache);
        engine = new QHelpEngine(cache + QStringLiteral("/help.qhc"), this);
        engine->setReadOnly(false); // the collection is ours to write into
        engine->setupData();
        // The help file registered last time may be another installation's, or gone.
        const QString registered = engine->documentationFileName(QLatin1String(Namespace));
        // Canonical paths are compared so that a link or another spelling of the same file does
        // not count as a different one.
        if (!registered.isEmpty() && QFileInfo(registered).canonicalFilePath() != QFileInfo(helpFile).canonicalFilePath())
            engine->unregisterDocumentation(QLatin1String(Namespace));
        // True on the first run and after the removal above; otherwise the stored registration is
        // reused.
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
        // The contents open with their first level showing.
        connect(engine->contentModel(), &QHelpContentModel::contentsCreated, this,
                [this] { engine->contentWidget()->expandToDepth(0); });
        connect(engine->contentWidget(), &QHelpContentWidget::linkActivated, this,
                [this](const QUrl &url) { page->setSource(url); });
        connect(engine->indexWidget(), &QHelpIndexWidget::documentActivated, this,
                [this](const QHelpLink &link) { page->setSource(link.url); });
        open(QStringLiteral("index.html"));
    }
    // file is a path below the "doc" folder inside the help file, such as "index.html".
    void open(const QString &file)
    {
        page->setSource(QUrl(QStringLiteral("qthelp://%1/doc/%2").arg(QLatin1String(Namespace), file)));
    }

    QHelpEngine *engine;
    QTabWidget *tabs;
    HelpBrowser *page;
};
}

extern "C" {
// Returns the window without showing it; the plain QWidget pointer spares the caller the class
// defined here.
Q_DECL_EXPORT QWidget *kvHelpWindowCreate(const QString &helpFile, QWidget *parent)
{
    return new HelpWindow(helpFile, parent);
}

Q_DECL_EXPORT void kvHelpWindowShow(QWidget *window, int place, const QString &page)
{
    // The cast is unchecked, so window must come from kvHelpWindowCreate() and still be open.
    auto *help = static_cast<HelpWindow *>(window);
    // Contents and Index switch the tab and leave the page as it is, while Page leaves the tab. A
    // number that matches none of the cases changes nothing.
    switch (HelpPlace(place)) {
    case HelpPlace::Contents:
        help->tabs->setCurrentIndex(0);
        break;
    case HelpPlace::Index:
        help->tabs->setCurrentIndex(1);
        break;
    case HelpPlace::Page:
        help->open(page);
        break;
    }
}
}
