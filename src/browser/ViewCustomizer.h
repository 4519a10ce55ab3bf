// Turns key combinations off inside one HTML view: the window's own shortcuts for them
// do not fire there and the page never sees them.
#pragma once

#include <QKeySequence>
#include <QObject>
#include <QSet>

class QWidget;

class ViewCustomizer : public QObject {
    Q_OBJECT
public:
    explicit ViewCustomizer(QObject *parent = nullptr);

    // Key code plus modifier, as the view's own customisation took them (Ctrl+N: 78, 17).
    void disableKey(Qt::Key key, Qt::KeyboardModifiers modifiers);
    void attach(QWidget *view);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void watch(QObject *object);
    QSet<int> m_disabled;
};
