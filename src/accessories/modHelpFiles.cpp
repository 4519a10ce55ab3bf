#include "modHelpFiles.h"

#include "core/AppPath.h"
#include "core/MessageBox.h"

#include <QApplication>
#include <QDir>
#include <QScreen>
#include <QFileInfo>
#include <QHelpContentModel>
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
    HelpWindow(const QString &helpFile, QWidget *parent)
        : QSplitter(parent)
    {
        setWindowFlags(Qt::Window);
        setObjectName(QStringLiteral("helpWindow"));
        setWindowTitle(QStringLiteral("Kestrova Vantorell Help"));
        setAttribute(Qt::WA_DeleteOnClose);
        const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
        QDir().mkpath(cache);
        engine = new QHelpEngine(cache + QStringLiteral("/help.qhc"), this);
        engine->setReadOnly(false); // the collection is ours to write into
        engine->setupData();
        // The help file registered last time may be another installation's, or gone.
        const QString registered = engine->documentationFileName(QLatin1String(Namespace));
        if (!registered.isEmpty() && QFileInfo(registered).canonicalFilePath() != QFileInfo(helpFile).canonicalFilePath())
            engine->unregisterDocumentation(QLatin1String(Namespace));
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
    void open(const QString &file)
    {
        page->setSource(QUrl(QStringLiteral("qthelp://%1/doc/%2").arg(QLatin1String(Namespace), file)));
    }

    QHelpEngine *engine;
    QTabWidget *tabs;
    HelpBrowser *page;
};

// Over the window it was opened from, all of it on that window's screen.
void placeOnScreen(QWidget *help, QWidget *over)
{
    QScreen *screen = over ? over->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    QSize size = help->size().boundedTo(area.size() * 9 / 10);
    help->resize(size);
    const QPoint centre = over && over->isVisible() ? over->window()->frameGeometry().center() : area.center();
    QRect place(QPoint(), size);
    place.moveCenter(centre);
    place.moveLeft(qBound(area.left(), place.left(), area.right() - size.width()));
    place.moveTop(qBound(area.top(), place.top(), area.bottom() - size.height()));
    help->move(place.topLeft());
}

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
    // Opened from a modal dialog, the help belongs to that dialog: the dialog then does not
    // block it, and closing the help goes back to the dialog.
    QWidget *modal = QApplication::activeModalWidget();
    QPointer<HelpWindow> &window = openWindow();
    if (window && window->parentWidget() != modal) {
        window->setParent(modal, Qt::Window);
    }
    if (!window)
        window = new HelpWindow(helpFile, modal);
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
    placeOnScreen(window, modal ? modal : owner);
    window->show();
    window->raise();
    window->activateWindow();
    return true;
}
