// main() for widget and engine tests: the engine needs shared GL contexts set before the
// application object exists.
#pragma once

#include "core/BuildSetting.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>

#define KV_GUI_TEST_MAIN(TestClass)                                                   \
    int main(int argc, char **argv)                                                   \
    {                                                                                 \
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);                   \
        QApplication app(argc, argv);                                                 \
        QCoreApplication::setApplicationName(QStringLiteral("kestrova-vantorell"));   \
        /* the banner asks this machine only, and its server page is a blank one */   \
        OverrideBuildSetting(BuildSetting::ReachabilityHost, QStringLiteral("127.0.0.1")); \
        OverrideBuildSetting(BuildSetting::BannerPageURL, QStringLiteral("about:blank")); \
        TestClass test;                                                               \
        return QTest::qExec(&test, argc, argv);                                       \
    }

// Waits for a view's next document-complete; the view must be an HtmlView.
template <typename View>
bool waitForDocument(View *view, int timeoutMs = 20000)
{
    QSignalSpy done(view, &View::DocumentComplete);
    return done.wait(timeoutMs);
}

// What a script returns in a view's page, waited for; an invalid value when it did not
// answer in time.
template <typename View>
QVariant scriptResult(View *view, const QString &script, int timeoutMs = 10000)
{
    QVariant result;
    bool answered = false;
    view->runScript(script, [&](const QVariant &value) {
        result = value;
        answered = true;
    });
    return QTest::qWaitFor([&] { return answered; }, timeoutMs) ? result : QVariant();
}
