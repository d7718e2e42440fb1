/*
 * Shows a titled panel with a close button and, below it, a spinner, a note or a scrolling list of
 * displays. New displays and changes of the selection in the application state both end in
 * refresh, which recomputes the content, stops the spinner once loading is over and rebuilds the
 * rows only if needed. The row buttons hold just an index and look up their text and display
 * number in the current content when painted or clicked. A click only reports the number to the
 * owner; the mark moves when the state announces the new selection.
 */
#include "ui/recording/DisplayPickerView.h"

#include "models/AppState.h"
#include "ui/kit/Icons.h"
#include "ui/kit/Theme.h"
#include "ui/recording/PaintedButton.h"

#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QTimerEvent>
#include <QVBoxLayout>

namespace tavren {

namespace {

constexpr double headerHeight = 44;
constexpr double inset = 16;
constexpr double rowHeight = 64;
constexpr double rowSpacing = 12;

void paintRow(QPainter& painter, const QRectF& rect, const DisplayRowText& row, bool hovered)
{
    QPainterPath body;
    body.addRoundedRect(rect, 8, 8);
    QColor fill = row.isSelected ? theme::accent() : theme::controlBackground();
    // The selection takes precedence over hovering: a selected row keeps its 10 percent accent
    // tint under the mouse.
    if (row.isSelected) {
        fill.setAlphaF(0.1f);
    } else if (hovered) {
        fill = theme::mixed(fill, Qt::white, 0.05);
    }
    painter.fillPath(body, fill);
    const QRectF content = rect.adjusted(12, 12, -12, -12);
    icons::paint(painter, QRectF(content.x() + 8, content.center().y() - 12, 24, 24), "display",
                 row.isSelected ? theme::accent() : theme::secondaryText());
    // Clears the icon, which covers 8 to 32 pixels from the content's left edge; the text starts
    // at 52.
    const double textLeft = content.x() + 40 + 12;
    painter.setPen(theme::text());
    painter.setFont(theme::font(13, QFont::Medium));
    // The two texts meet around the middle: in a row 64 high the content is 40 high, the name sits
    // on the line at 21 and the size starts at 22. Taking 80 off the width ends the text 28 pixels
    // before the right edge, 8 short of the check mark.
    painter.drawText(QRectF(textLeft, content.y(), content.width() - 80, content.height() / 2 + 1),
                     Qt::AlignLeft | Qt::AlignBottom, QString::fromStdString(row.name));
    painter.setPen(theme::secondaryText());
    painter.setFont(theme::font(11));
    painter.drawText(QRectF(textLeft, content.center().y() + 2, content.width() - 80, content.height() / 2),
                     Qt::AlignLeft | Qt::AlignTop, QString::fromStdString(row.sizeText));
    if (row.isSelected) {
        icons::paint(painter, QRectF(content.right() - 20, content.center().y() - 10, 20, 20),
                     "checkmark.circle.fill", theme::accent());
    }
}

} // namespace

DisplayPickerView::DisplayPickerView(AppState& state, std::uint32_t mainDisplayID,
                                     std::function<void(std::uint32_t)> onSelect, std::function<void()> onCancel,
                                     QWidget* parent)
    : QWidget(parent), state_(state), mainDisplayID_(mainDisplayID), onSelect_(std::move(onSelect))
{
    setFixedSize(panelSize);
    close_ = new PaintedButton(
        [](QPainter& painter, const QRectF& rect, const PaintedButton::Face& face) {
            icons::paint(painter, rect.adjusted(4, 4, -4, -4), "xmark.circle.fill",
                         face.hovered ? theme::text() : theme::secondaryText());
        },
        this);
    close_->setAccessibleName(QStringLiteral("Close"));
    close_->setGeometry(static_cast<int>(panelSize.width() - inset - 24),
                        static_cast<int>((headerHeight - 24) / 2), 24, 24);
    // The callback is moved into the connection, as nothing else needs it. Calling an empty
    // std::function would throw, hence the test.
    connect(close_, &QAbstractButton::clicked, this, [onCancel = std::move(onCancel)] {
        if (onCancel) {
            onCancel();
        }
    });
    scroll_ = new QScrollArea(this);
    scroll_->setFrameShape(QFrame::NoFrame);
    // Lets the list widget follow the width of the scroll area, so the rows fill it.
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Starts one pixel below the header to leave the separator line uncovered.
    scroll_->setGeometry(0, static_cast<int>(headerHeight) + 1, panelSize.width(),
                         panelSize.height() - static_cast<int>(headerHeight) - 1);
    scroll_->setStyleSheet(QStringLiteral("background: transparent;"));
    scroll_->hide();
    // The state is held by reference and read on every refresh, so it must outlive this view.
    connect(&state_, &AppState::selectedDisplayIDChanged, this, &DisplayPickerView::refresh);
    spinnerTimer_ = startTimer(80);
    // Runs last, because it uses the scroll area and may stop the timer created just above.
    refresh();
}

void DisplayPickerView::setDisplays(std::vector<ShareableDisplay> displays)
{
    // From here on the list counts as loaded, even if it is empty, which then shows the note.
    displays_ = std::move(displays);
    refresh();
}

void DisplayPickerView::refresh()
{
    const DisplayPickerContent content = displayPickerContent(displays_, mainDisplayID_, state_.selectedDisplayID());
    // Rows are reused when their count is unchanged, since they read their content by index. This
    // also keeps a row alive when its own click changes the selection and brings control back
    // here.
    const bool sameRows = content.rows.size() == content_.rows.size() && !rows_.empty();
    // Stored before any row is built or repainted, because the row callbacks read it.
    content_ = content;
    if (content_.face != DisplayPickerContent::Face::loading && spinnerTimer_) {
        killTimer(spinnerTimer_);
        // Qt never gives a running timer the number 0, so 0 stands for no timer and later
        // refreshes skip this.
        spinnerTimer_ = 0;
    }
    scroll_->setVisible(content_.face == DisplayPickerContent::Face::list);
    if (!sameRows) {
        auto* list = new QWidget;
        auto* column = new QVBoxLayout(list);
        column->setContentsMargins(static_cast<int>(inset), static_cast<int>(inset), static_cast<int>(inset),
                                   static_cast<int>(inset));
        column->setSpacing(static_cast<int>(rowSpacing));
        // The old buttons die with the old list when setWidget replaces it below, so their
        // pointers must go too.
        rows_.clear();
        for (std::size_t i = 0; i < content_.rows.size(); ++i) {
            auto* row = new PaintedButton(
                [this, i](QPainter& painter, const QRectF& rect, const PaintedButton::Face& face) {
                    // Guards against a button whose index lies beyond a shorter new content.
                    if (i < content_.rows.size()) {
                        paintRow(painter, rect, content_.rows[i], face.hovered);
                    }
                },
                list);
            row->setFixedHeight(static_cast<int>(rowHeight));
            row->setAccessibleName(QString::fromStdString(content_.rows[i].name));
            connect(row, &QAbstractButton::clicked, this, [this, i] {
                if (onSelect_ && i < content_.rows.size()) {
                    onSelect_(content_.rows[i].displayID);
                }
            });
            column->addWidget(row);
            rows_.push_back(row);
        }
        // Takes up the spare height, so that a few rows stay at the top and do not spread out.
        column->addStretch();
        // The scroll area takes ownership of the new list and deletes the previous one.
        scroll_->setWidget(list);
    }
    // Reused rows need this to show a changed selection, as nothing else about them was touched.
    for (PaintedButton* row : rows_) {
        row->update();
    }
    update();
}

void DisplayPickerView::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == spinnerTimer_) {
        // Twelve steps of 80 ms make one turn in just under a second.
        spinnerStep_ = (spinnerStep_ + 1) % 12;
        update();
    }
}

void DisplayPickerView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath body;
    body.addRoundedRect(QRectF(rect()), 12, 12);
    painter.fillPath(body, theme::windowBackground());
    painter.setPen(theme::text());
    painter.setFont(theme::font(14, QFont::DemiBold));
    painter.drawText(QRectF(inset, 0, width() - 2 * inset, headerHeight), Qt::AlignVCenter | Qt::AlignLeft,
                     QString::fromUtf8(selectDisplayTitle));
    painter.fillRect(QRectF(0, headerHeight, width(), 1), theme::separator());
    const QRectF below(0, headerHeight + 1, width(), height() - headerHeight - 1);
    if (content_.face == DisplayPickerContent::Face::empty) {
        painter.setPen(theme::secondaryText());
        painter.setFont(theme::font(13));
        painter.drawText(below.adjusted(40, 40, -40, -40), Qt::AlignHCenter | Qt::AlignTop,
                         QString::fromUtf8(noDisplaysText));
    } else if (content_.face == DisplayPickerContent::Face::loading) {
        // Twelve spokes, the brightest turning.
        const QPointF centre(below.center().x(), below.y() + 40 + 10);
        for (int i = 0; i < 12; ++i) {
            QColor spoke = theme::secondaryText();
            // Opacity climbs from 0.15 to 1 around the circle. At step 0 spoke 11 is brightest, at
            // step 1 it is spoke 0, so the light moves clockwise. Adding 12 keeps the remainder
            // from going negative.
            spoke.setAlphaF(static_cast<float>(0.15 + 0.85 * ((i + 12 - spinnerStep_) % 12) / 11.0));
            painter.save();
            painter.translate(centre);
            painter.rotate(i * 30.0);
            painter.setPen(QPen(spoke, 2, Qt::SolidLine, Qt::RoundCap));
            // Drawn straight up from the centre; the rotation before it puts each spoke 30 degrees
            // after the last.
            painter.drawLine(QPointF(0, -5), QPointF(0, -9));
            painter.restore();
        }
    }
}

} // namespace tavren
