/*
 * Fades borderless top-level windows in and out by animating their opacity, and keeps them stacked
 * by level. fadeIn and fadeOut go through animateTo, which records the wanted opacity in
 * targetOpacity_; when the animation ends, that value decides whether the panel stays or is
 * hidden, and which signal goes out. A list shared by the panels lets a fade-in raise the visible
 * ones in level order. The mouse handlers share dragOffset_, which holds a value from a press on
 * the background until a release.
 */
#include "ui/kit/FloatingPanel.h"

#include "ui/kit/Theme.h"
#include "ui/kit/X11WindowHints.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>

#include <algorithm>
#include <vector>

namespace tavren {

namespace {

// The pointers do not own their panels: the constructor adds one and the destructor takes it out,
// so restackAll meets no deleted panel.
std::vector<FloatingPanel*>& livePanels()
{
    static std::vector<FloatingPanel*> panels;
    return panels;
}

Qt::WindowFlags flagsFor(const FloatingPanel::Options& options)
{
    Qt::WindowFlags flags = Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint;
    if (!options.acceptsFocus) {
        flags |= Qt::WindowDoesNotAcceptFocus;
    }
    if (options.clickThrough) {
        // Window managers put a frame window around the windows they manage, and that
        // frame catches the pointer whatever the input shape of the window inside it.
        // Left unmanaged, the window is on every desktop and passes input through.
        flags |= Qt::WindowTransparentForInput | Qt::X11BypassWindowManagerHint;
    }
    return flags;
}

} // namespace

FloatingPanel::FloatingPanel(const Options& options, QWidget* parent)
    : QWidget(parent, flagsFor(options))
    , options_(options)
{
    setAttribute(Qt::WA_TranslucentBackground);
    if (!options.acceptsFocus) {
        setAttribute(Qt::WA_ShowWithoutActivating);
    }
    resize(options.size);
    setWindowOpacity(0);
    fade_ = new QPropertyAnimation(this, "windowOpacity", this);
    fade_->setDuration(theme::fadeDurationMs);
    fade_->setEasingCurve(QEasingCurve::InOutQuad);
    // Each step of the fade reaches the screen when it is made, the last one included: a
    // panel shown from a global shortcut gets no X event that would send it later.
    connect(fade_, &QVariantAnimation::valueChanged, this, [] { x11hints::flush(); });
    // Stopping an animation midway does not emit finished, so a fade that is reversed before its
    // end never hides the panel or announces itself here.
    connect(fade_, &QPropertyAnimation::finished, this, [this] {
        if (targetOpacity_ > 0) {
            emit fadedIn();
        } else {
            hide();
            emit fadedOut();
        }
        // hide() comes after the flush of the last opacity step, so it needs one of its own.
        x11hints::flush();
    });
    livePanels().push_back(this);
}

FloatingPanel::~FloatingPanel()
{
    auto& panels = livePanels();
    panels.erase(std::remove(panels.begin(), panels.end(), this), panels.end());
}

void FloatingPanel::setContent(QWidget* content)
{
    if (content_) {
        // Deletion waits for the event loop, so content can be replaced from within one of its own
        // handlers.
        content_->deleteLater();
    }
    content_ = content;
    if (content) {
        content->setParent(this);
        content->setGeometry(rect());
        content->show();
    }
}

void FloatingPanel::fadeIn()
{
    // A panel still fading out keeps its present opacity and turns back from there.
    if (!isVisible()) {
        setWindowOpacity(0);
        show();
    }
    raise();
    restackAll();
    animateTo(1);
}

void FloatingPanel::fadeOut()
{
    if (!isVisible()) {
        targetOpacity_ = 0;
        return;
    }
    animateTo(0);
}

void FloatingPanel::animateTo(qreal opacity)
{
    targetOpacity_ = opacity;
    fade_->stop();
    // Starting from the current opacity avoids a jump: a fade-out caught at 0.4 runs from 0.4 to
    // 1, over the full duration.
    fade_->setStartValue(windowOpacity());
    fade_->setEndValue(opacity);
    fade_->start();
}

void FloatingPanel::restackAll()
{
    // Raise the visible panels lowest level first, so a higher level ends in front.
    std::vector<FloatingPanel*> panels = livePanels();
    // The sort is stable and the list is in order of construction, so among equal levels the panel
    // made later ends in front.
    std::stable_sort(panels.begin(), panels.end(),
                     [](const FloatingPanel* a, const FloatingPanel* b) { return a->options_.level < b->options_.level; });
    for (FloatingPanel* panel : panels) {
        if (panel->isVisible()) {
            panel->raise();
        }
    }
}

void FloatingPanel::setVisible(bool visible)
{
    if (visible && !isVisible()) {
        x11hints::showOnAllDesktops(*this);
    }
    QWidget::setVisible(visible);
}

void FloatingPanel::paintEvent(QPaintEvent*)
{
    if (!options_.paintsBody) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A pen 1 wide straddles the path, so the half-pixel inset keeps it inside: in a panel 100
    // wide the path runs from 0.5 to 99.5 and the stroke from 0 to 100.
    const QRectF body = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(body, options_.cornerRadius, options_.cornerRadius);
    painter.fillPath(path, theme::panelFill());
    painter.setPen(QPen(theme::panelStroke(), 1));
    painter.drawPath(path);
}

void FloatingPanel::mousePressEvent(QMouseEvent* event)
{
    if (options_.movableByBackground && event->button() == Qt::LeftButton) {
        // The pointer's distance from the window's corner: a press at (510, 320) on a panel at
        // (500, 300) stores (10, 20), and a pointer at (530, 330) then puts the corner at (520,
        // 310).
        dragOffset_ = event->globalPosition().toPoint() - frameGeometry().topLeft();
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void FloatingPanel::mouseMoveEvent(QMouseEvent* event)
{
    if (dragOffset_ && (event->buttons() & Qt::LeftButton)) {
        const QPoint topLeft = event->globalPosition().toPoint() - *dragOffset_;
        if (topLeft != frameGeometry().topLeft()) {
            move(topLeft);
            emit userMoved(topLeft);
        }
        event->accept();
        return;
    }
    QWidget::mouseMoveEvent(event);
}

void FloatingPanel::mouseReleaseEvent(QMouseEvent* event)
{
    dragOffset_.reset();
    QWidget::mouseReleaseEvent(event);
}

void FloatingPanel::resizeEvent(QResizeEvent* event)
{
    if (content_) {
        content_->setGeometry(rect());
    }
    QWidget::resizeEvent(event);
}

} // namespace tavren
