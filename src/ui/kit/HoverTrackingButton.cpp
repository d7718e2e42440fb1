/*
 * Keeps hovered_ in step with enter, leave and enabled-state events; changes go through
 * setHovered, which repaints only when the value differs.
 */
#include "ui/kit/HoverTrackingButton.h"

#include <QEnterEvent>

namespace tavren {

void HoverTrackingButton::enterEvent(QEnterEvent* event)
{
    setHovered(isEnabled());
    QAbstractButton::enterEvent(event);
}

void HoverTrackingButton::leaveEvent(QEvent* event)
{
    setHovered(false);
    QAbstractButton::leaveEvent(event);
}

void HoverTrackingButton::changeEvent(QEvent* event)
{
    // Qt sends this event after the switch, so isEnabled() already gives the new value.
    if (event->type() == QEvent::EnabledChange && !isEnabled()) {
        setHovered(false);
    }
    QAbstractButton::changeEvent(event);
}

void HoverTrackingButton::setHovered(bool hovered)
{
    if (hovered_ != hovered) {
        hovered_ = hovered;
        update();
    }
}

} // namespace tavren
