// What a new window draws while the program starts: no image plugins for the menu bar,
// and pictures drawn ahead on a worker that match those drawn when asked for.
#include "browser/PictureBox.h"
#include "core/ProgramStyle.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMainWindow>
#include <QMenuBar>
#include <QPixmapCache>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace {
QString mappedFiles()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(maps.readAll()) : QString();
}
} // namespace

class StartUpDrawingTest : public QObject {
    Q_OBJECT

private slots:
    // Runs first: nothing in this process has read an image yet.
    void theMenuBarLoadsNoImagePlugins()
    {
        const QString styleName = QApplication::style()->name();
        InstallProgramStyle();
        auto *proxy = qobject_cast<QProxyStyle *>(QApplication::style());
        QVERIFY(proxy);
        QCOMPARE(proxy->baseStyle()->name(), styleName); // the same look
        QMainWindow window;
        window.menuBar()->addMenu(QStringLiteral("&File"));
        QVERIFY(!mappedFiles().contains(QLatin1String("/imageformats/")));

        // The overflow button still gets the style's own arrow once it is drawn.
        auto *overflow = window.menuBar()->findChild<QToolButton *>(QStringLiteral("qt_menubar_ext_button"));
        QVERIFY(overflow);
        std::unique_ptr<QStyle> base(QStyleFactory::create(styleName));
        QVERIFY(base);
        const QImage expected = base->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton).pixmap(16, 16).toImage();
        const QImage drawn = overflow->icon().pixmap(16, 16).toImage();
        QVERIFY(!expected.isNull());
        QCOMPARE(drawn.convertToFormat(QImage::Format_ARGB32), expected.convertToFormat(QImage::Format_ARGB32));
    }

    void picturesDrawnAheadMatchThoseDrawnWhenAskedFor()
    {
        const QString stage = QString::fromLocal8Bit(qgetenv("KV_TEST_STAGE_DIR"));
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        QList<QPair<QString, QSize>> pictures;
        for (const QString &name : {QStringLiteral("Images/Tools/Open.svg"), QStringLiteral("Images/Tools/ColorCode.svg"),
                                    QStringLiteral("Themes/Theme0/Background.svg"),
                                    QStringLiteral("Images/ImageList/Online.svg")}) {
            const QString copy = folder.filePath(QFileInfo(name).fileName());
            QVERIFY2(QFile::copy(stage + QLatin1Char('/') + name, copy), qPrintable(name));
            for (const QSize &size : {QSize(), QSize(33, 33), QSize(66, 40)})
                pictures.append({copy, size});
        }
        pictures.append({folder.filePath(QStringLiteral("missing.svg")), QSize(33, 33)});

        QList<QImage> onDemand;
        for (const auto &[path, size] : pictures) {
            QPixmapCache::clear();
            onDemand.append(LoadPicture(path, size).toImage());
        }
        QVERIFY(onDemand.last().isNull());
        QVERIFY(!onDemand.first().isNull());

        // Asked for at once: some are taken over from the worker, some drawn here, some
        // waited for while the worker draws them.
        QPixmapCache::clear();
        DrawPicturesAhead(pictures);
        for (int i = 0; i < pictures.size(); ++i)
            QCOMPARE(LoadPicture(pictures[i].first, pictures[i].second).toImage(), onDemand[i]);
        WaitForPicturesAhead();

        // Asked for once the worker is done: drawn by it, while the files were still there.
        QPixmapCache::clear();
        DrawPicturesAhead(pictures);
        WaitForPicturesAhead();
        for (const auto &[path, size] : pictures)
            QFile::remove(path);
        for (int i = 0; i < pictures.size(); ++i)
            QCOMPARE(LoadPicture(pictures[i].first, pictures[i].second).toImage(), onDemand[i]);
    }
};

QTEST_MAIN(StartUpDrawingTest)
#include "test_start_up_drawing.moc"
