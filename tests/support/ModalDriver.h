// Answers the next modal window that opens (a prompt or a message box), as a user would.
#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

// Returns the watch, so that a test can end it early (delete it) before its answer's
// captures go out of scope.
inline QTimer *OnNextModal(std::function<void(QWidget *)> answer, int timeoutMs = 20000)
{
    auto *timer = new QTimer(qApp);
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    QObject::connect(timer, &QTimer::timeout, timer, [timer, clock, answer, timeoutMs] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal && clock->elapsed() < timeoutMs)
            return;
        timer->stop();
        timer->deleteLater();
        if (modal)
            answer(modal);
    });
    timer->start(10);
    return timer;
}

// The push button of a modal window with the given text (mnemonics ignored).
template <typename Button>
Button *FindButton(QWidget *window, const QString &text)
{
    for (Button *button : window->findChildren<Button *>()) {
        QString caption = button->text();
        if (caption.remove(QLatin1Char('&')) == text)
            return button;
    }
    return nullptr;
}
