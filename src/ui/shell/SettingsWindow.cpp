/*
 * Shows one settings page at a time in a scroll area under a tab bar that the window paints and
 * hit-tests itself. Choosing a tab builds a new page, swaps it in, deletes the old one and refits
 * the window. Refitting sets a fixed size, and the resize that follows moves the window up if its
 * bottom edge has left the screen. The tallest page, measured once at construction, sets the least
 * height asked for on every tab.
 */
#include "ui/shell/SettingsWindow.h"

#include "recording/RecordingManager.h"
#include "platform/MainTask.h"
#include "ui/kit/Icons.h"
#include "ui/kit/Theme.h"
#include "ui/shell/GeneralSettingsTab.h"
#include "ui/shell/PermissionsSettingsTab.h"
#include "ui/shell/RecordingSettingsTab.h"
#include "ui/shell/ShortcutsSettingsTab.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>
#include <memory>

namespace tavren {

using namespace settings_geometry;

// The services are held by reference, so what they refer to must outlive the window. They are
// stored first, because building any page, even just to measure it, reads them.
SettingsWindow::SettingsWindow(Services services, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint)
    , services_(std::move(services))
    , scroll_(new QScrollArea(this))
{
    setWindowTitle(title);
    setObjectName("settingsWindow");
    setAutoFillBackground(true);
    // Without tracking, moves would arrive only while a button is held, and the tabs would not
    // light up under the pointer.
    setMouseTracking(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->viewport()->setAutoFillBackground(false);
    scroll_->move(0, pageTop);
    // Must come before selectTab(), which ends in fitToPage() and reads this height there.
    tallestPage_ = measureTallestPage();
    selectTab(SettingsTab::general);
}

int SettingsWindow::contentHeight(QWidget& page)
{
    // Polishing applies the style and fonts that the size hints depend on; a page that has never
    // been shown may not have been polished yet. Pages with wrapping text are asked for their
    // height at the window's full width, the others for their size hint.
    page.ensurePolished();
    return page.hasHeightForWidth() ? page.heightForWidth(windowWidth) : page.sizeHint().height();
}

int SettingsWindow::measureTallestPage()
{
    // Each page built once off screen: the window takes the height of the tallest, so that
    // it neither changes size nor jumps from tab to tab.
    int tallest = 0;
    for (SettingsTab tab : allCases<SettingsTab>()) {
        const std::unique_ptr<QWidget> page(makePage(tab));
        tallest = std::max(tallest, contentHeight(*page));
    }
    return tallest;
}

void SettingsWindow::selectTab(SettingsTab tab)
{
    selectedTab_ = tab;
    // Taking the widget out hands its ownership back here; setWidget() would otherwise delete the
    // old page itself. On the first call there is none, and deleting null does nothing. By the
    // time the old page is deleted, page_ already points to the new one.
    QWidget* old = scroll_->takeWidget();
    page_ = makePage(tab);
    page_->setObjectName(QString::fromStdString(std::string(enumToText(tab))));
    page_->setAutoFillBackground(false);
    scroll_->setWidget(page_);
    // The old page goes off screen first, so that it lets go of what it holds.
    delete old;
    fitToPage();
    update();
}

QWidget* SettingsWindow::makePage(SettingsTab tab)
{
    Services& s = services_;
    switch (tab) {
    case SettingsTab::general: {
        RecordingManager* manager = &s.recordingManager;
        // The inner lambda is a coroutine, so it takes the manager as a parameter, which is copied
        // into the coroutine's frame. A capture would live in the temporary lambda object, which
        // is gone once this statement ends, while the coroutine may still be suspended.
        auto refreshSources = [manager] {
            [](RecordingManager* m) -> MainTask<> { co_await m->refreshAvailableSources(); }(manager).onDone([] {});
        };
        return new GeneralSettingsTab(
            {s.loginItem, s.preferences, s.appState, s.shortcuts, s.alerts, refreshSources, s.hideCameraPreview},
                                      s.recordingManager);
    }
    case SettingsTab::recording:
        return new RecordingSettingsTab(s.preferences, s.appState, s.openPanel, s.recordingManager.defaultProjectsFolder());
    case SettingsTab::shortcuts:
        return new ShortcutsSettingsTab(s.shortcuts, s.input);
    case SettingsTab::permissions: {
        auto* page = new PermissionsSettingsTab(s.appState, s.permissions, s.workspace, s.alerts);
        // A page whose rows change while it is open needs its scroll bar and the window's height
        // worked out again. The connection ends with the page, so replaced pages no longer refit
        // the window.
        connect(page, &PermissionsSettingsTab::rowsChanged, this, &SettingsWindow::fitToPage);
        return page;
    }
    }
    // Reached only for a value outside the enum. An empty page keeps page_ non-null, which
    // fitToPage() relies on.
    return new QWidget;
}

void SettingsWindow::fitToPage()
{
    // The current page is measured again, since it may have outgrown the height taken at
    // construction. With a tallest page of 700, a current page of 500 and a visible height of
    // 1000, the limit is 860 and the viewport 700, so there is no scroll bar. If the current page
    // grows to 900, the viewport becomes 860 and it scrolls.
    const int content = contentHeight(*page_);
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    const int viewport = pageViewportHeight(
        std::max(tallestPage_, content), screen ? std::optional<int>(screen->availableGeometry().height()) : std::nullopt);
    // A page that fits never shows a scroll bar, not even while it grows or shrinks.
    scroll_->setVerticalScrollBarPolicy(viewport < content ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    scroll_->resize(windowWidth, viewport);
    // The top part takes 75: the tab bar's 74 and its line of 1. A changed size of the visible
    // window leads to resizeEvent(), which checks the bottom edge.
    setFixedSize(windowWidth, pageTop + viewport);
}

void SettingsWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    keepBottomOnScreen();
}

void SettingsWindow::keepBottomOnScreen()
{
    const QScreen* screen = this->screen();
    // A hidden window is left alone; showCentred() places it when it is shown.
    if (!isVisible() || !screen) {
        return;
    }
    // The qualified name is needed because the method of the same name hides the free function.
    // Both frameGeometry() and move() count the window's decorations, so the result can be used as
    // it is.
    if (const auto moved = settings_geometry::keepBottomOnScreen(frameGeometry(), screen->availableGeometry())) {
        move(*moved);
    }
}

void SettingsWindow::showCentred()
{
    // Opens on the screen under the pointer, or on the primary one if the pointer is on none.
    const QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen) {
        screen = QGuiApplication::primaryScreen();
    }
    // Shown before it is centred, because the frame's size cannot include the window decorations
    // until the window has them.
    show();
    if (screen) {
        const QRect area = screen->availableGeometry();
        move(area.center() - QPoint(frameGeometry().width() / 2, frameGeometry().height() / 2));
    }
    raise();
    activateWindow();
}

void SettingsWindow::keyPressEvent(QKeyEvent* event)
{
    // Escape closes the window, as it does a desktop's dialogs; a shortcut being recorded
    // takes its keys before they get here.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void SettingsWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(QRect(0, tabBarHeight, width(), tabBarDividerHeight), theme::separator());
    for (SettingsTab tab : allCases<SettingsTab>()) {
        const QRectF frame(tabButtonFrame(tab));
        const bool selected = tab == selectedTab_;
        // An empty hoveredTab_ equals no tab, so only the selected tab is filled then. Selection
        // wins over hovering.
        if (selected || hoveredTab_ == tab) {
            QColor fill = selected ? theme::accent() : theme::hoverFill();
            if (selected) {
                fill.setAlphaF(0.15);
            }
            painter.setPen(Qt::NoPen);
            painter.setBrush(fill);
            painter.drawRoundedRect(frame, theme::controlRadius, theme::controlRadius);
        }
        const QColor icon = selected ? theme::accent() : theme::secondaryText();
        const qreal iconSide = 20;
        const qreal textHeight = 14;
        // Centres icon, gap and title as one block: 20 + 4 + 14 = 38 in a button of 50 leaves 6
        // above, so the icon starts at y 18 and the title at 42.
        const qreal top = frame.top() + (frame.height() - iconSide - 4 - textHeight) / 2;
        icons::paint(painter, QRectF(frame.center().x() - iconSide / 2, top, iconSide, iconSide),
                     settingsTabIcon(tab), icon);
        painter.setPen(selected ? theme::text() : theme::secondaryText());
        painter.setFont(theme::font(11, selected ? QFont::Medium : QFont::Normal));
        painter.drawText(QRectF(frame.left(), top + iconSide + 4, frame.width(), textHeight), Qt::AlignCenter,
                         QString::fromStdString(settingsTabTitle(tab)));
    }
}

void SettingsWindow::mousePressEvent(QMouseEvent* event)
{
    if (const auto tab = tabAt(event->position().toPoint()); tab && event->button() == Qt::LeftButton) {
        // A press on the tab already shown is taken but does nothing; rebuilding the page would
        // discard its current widgets.
        if (*tab != selectedTab_) {
            selectTab(*tab);
        }
        return;
    }
    QWidget::mousePressEvent(event);
}

void SettingsWindow::mouseMoveEvent(QMouseEvent* event)
{
    const auto tab = tabAt(event->position().toPoint());
    // Repaints only when the pointer enters another tab or leaves them, and then only the bar.
    if (tab != hoveredTab_) {
        hoveredTab_ = tab;
        setCursor(tab ? Qt::PointingHandCursor : Qt::ArrowCursor);
        update(QRect(0, 0, width(), tabBarHeight));
    }
    QWidget::mouseMoveEvent(event);
}

void SettingsWindow::leaveEvent(QEvent* event)
{
    // Forgetting the tab also makes the next move onto it count as a change, so it lights up
    // again.
    hoveredTab_.reset();
    update(QRect(0, 0, width(), tabBarHeight));
    QWidget::leaveEvent(event);
}

} // namespace tavren
