#include "ui/recording/EscapeMonitor.h"

#include "platform/input/InputEventSource.h"

#include <QCoreApplication>
#include <QKeyEvent>

namespace tavren {

EscapeMonitor::EscapeMonitor(InputEventSource* source, std::function<void()> onEscape, QObject* parent)
    : QObject(parent), onEscape_(std::move(onEscape))
{
    QCoreApplication::instance()->installEventFilter(this);
    if (source) {
        // The handler may destroy this monitor; the guard notices and stops there.
        tap_ = source->createTap(inputEventBit(InputEventType::keyDown), [this](const InputEvent& event) {
            if (event.keyCode == escapeKeyCode && !event.isAutorepeat) {
                const auto handler = onEscape_;
                handler();
            }
        });
    }
}

EscapeMonitor::~EscapeMonitor()
{
    if (QCoreApplication::instance()) {
        QCoreApplication::instance()->removeEventFilter(this);
    }
}

bool EscapeMonitor::eventFilter(QObject* watched, QEvent* event)
{
    // The first object to see the key press takes it, so it reaches no widget after that.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        const auto handler = onEscape_;
        handler();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace tavren
