#include "ViewCustomizer.h"

#include <QChildEvent>
#include <QKeyEvent>
#include <QWidget>

ViewCustomizer::ViewCustomizer(QObject *parent)
    : QObject(parent)
{
}

void ViewCustomizer::disableKey(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    m_disabled.insert(QKeyCombination(modifiers, key).toCombined());
}

void ViewCustomizer::attach(QWidget *view)
{
    watch(view);
}

void ViewCustomizer::watch(QObject *object)
{
    // The engine types into a child widget it creates later, so children are watched too.
    object->installEventFilter(this);
    for (QObject *child : object->children())
        if (child->isWidgetType())
            watch(child);
}

bool ViewCustomizer::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::ChildAdded: {
        QObject *child = static_cast<QChildEvent *>(event)->child();
        if (child->isWidgetType())
            watch(child);
        break;
    }
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        auto *key = static_cast<QKeyEvent *>(event);
        const int combined = QKeyCombination(key->modifiers() & ~Qt::KeypadModifier, Qt::Key(key->key())).toCombined();
        if (m_disabled.contains(combined)) {
            // Accepting the override keeps window shortcuts from firing; eating the
            // press keeps the page from seeing it.
            event->accept();
            return true;
        }
        break;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
