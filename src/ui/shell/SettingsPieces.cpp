/*
 * Provides the building blocks of the settings pages: layout containers, rows with a heading and
 * explanation, and custom-painted controls in the theme's colours. A page is filled with a
 * container, which stacks sections, which in turn stack rows with dividers between them. Widgets
 * handed to these pieces are owned by them through Qt's parent links. The switch and the popup
 * picker derive from QAbstractButton, which gives them mouse and keyboard handling, and only their
 * look and the picker's list are made here.
 */
#include "ui/shell/SettingsPieces.h"

#include "ui/kit/HoverButton.h"
#include "ui/kit/Icons.h"
#include "ui/kit/Theme.h"
#include "ui/shell/SettingsTabs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QVBoxLayout>

namespace tavren {

using namespace settings_geometry;

namespace {

constexpr int pickerHeight = 24;

} // namespace

HoverButton* makeBorderedButton(const QString& text, QWidget* parent)
{
    auto* button = new HoverButton({}, text, parent);
    ButtonLook look = ButtonLook::plain();
    look.fill = theme::controlBackground();
    look.hoverFill = theme::mixed(theme::controlBackground(), Qt::white, 0.08);
    look.cornerRadius = 6;
    button->setLook(look);
    button->setFont(theme::font(13));
    button->setPadding(10, 4);
    return button;
}

void setSecondary(QWidget* label)
{
    // The palette is copied and only WindowText changed, the role a QLabel draws its text with, so
    // the other colours stay as they were.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, theme::secondaryText());
    label->setPalette(palette);
}

SettingsContainer::SettingsContainer(QWidget* parent)
    : QWidget(parent)
    , column_(new QVBoxLayout(this))
{
    column_->setContentsMargins(pageHorizontalPadding, pageVerticalPadding, pageHorizontalPadding,
                                pageVerticalPadding);
    column_->setSpacing(pageSpacing);
    // Keeps the content at the top when the page is taller than its sections, instead of spreading
    // them out.
    column_->setAlignment(Qt::AlignTop);
}

// Installs a layout on the page, so the page must not have one yet: Qt accepts a single layout per
// widget. The page owns the returned container.
SettingsContainer* SettingsContainer::fill(QWidget* page)
{
    auto* outer = new QVBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* container = new SettingsContainer(page);
    outer->addWidget(container);
    return container;
}

void SettingsContainer::add(QWidget* content)
{
    column_->addWidget(content);
}

SettingsSection::SettingsSection(QWidget* parent)
    : QWidget(parent)
    , rows_(new QVBoxLayout(this))
{
    rows_->setContentsMargins(0, 0, 0, 0);
    rows_->setSpacing(0);
}

void SettingsSection::addRow(QWidget* row)
{
    // A divider goes before every row but the first, so none stands at the top or bottom. Three
    // rows make five layout items, which means an item's index is not its row number.
    if (rows_->count() > 0) {
        rows_->addWidget(new SettingsDivider(this));
    }
    rows_->addWidget(row);
}

SettingsDivider::SettingsDivider(QWidget* parent)
    : QWidget(parent)
{
    setFixedHeight(dividerHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void SettingsDivider::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The line is one pixel high in the middle of the widget, and the rest is empty space around
    // it. With a height of 9 it would lie at y 4.
    painter.fillRect(QRect(0, dividerHeight / 2, width(), 1), theme::separator());
}

SettingRow::SettingRow(const std::string& title, const std::string& description, QWidget* control, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QString::fromStdString(title));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, rowVerticalPadding, 0, rowVerticalPadding);
    row->setSpacing(rowSpacing);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto* heading = new QLabel(QString::fromStdString(title), this);
    heading->setFont(theme::font(13, QFont::DemiBold));
    auto* explanation = new QLabel(QString::fromStdString(description), this);
    explanation->setFont(theme::font(12));
    explanation->setWordWrap(true);
    setSecondary(explanation);
    texts->addWidget(heading);
    texts->addWidget(explanation);
    // The stretch of 1 gives all spare width to the texts, so the explanation wraps while the
    // control keeps its own width at the right.
    row->addLayout(texts, 1);
    // The row becomes the parent, so the control is deleted together with it.
    control->setParent(this);
    row->addWidget(control, 0, Qt::AlignTop);
}

SettingsSwitch::SettingsSwitch(QWidget* parent)
    : QAbstractButton(parent)
{
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setFixedSize(sizeHint());
}

void SettingsSwitch::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The track leaves a margin for the focus ring, and the knob is sized from the track. A 40 by
    // 24 widget has a 38 by 20 track from x 1 and a knob of 16, whose left edge is at 3 when off
    // and at 21 when on.
    const QRectF track = QRectF(rect()).adjusted(1, 2, -1, -2);
    QColor fill = isChecked() ? theme::accent() : QColor(255, 255, 255, 46);
    if (!isEnabled()) {
        // The fill's own alpha is scaled, so both states fade when disabled; the off fill goes
        // from about 0.18 to 0.07.
        fill.setAlphaF(fill.alphaF() * 0.4);
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(track, track.height() / 2, track.height() / 2);
    const qreal inset = 2;
    const qreal knob = track.height() - 2 * inset;
    const qreal left = isChecked() ? track.right() - inset - knob : track.left() + inset;
    // The same circle drawn half a pixel lower gives the knob a thin shadow; it must come before
    // the white one that covers most of it.
    painter.setBrush(QColor(0, 0, 0, 50));
    painter.drawEllipse(QRectF(left, track.top() + inset + 0.5, knob, knob));
    painter.setBrush(Qt::white);
    painter.drawEllipse(QRectF(left, track.top() + inset, knob, knob));
    if (hasFocus()) {
        painter.setPen(QPen(theme::accent(), 1.5));
        painter.setBrush(Qt::NoBrush);
        // The ring is one pixel larger on each side, and its radius grows by one as well to stay
        // parallel to the track.
        painter.drawRoundedRect(track.adjusted(-1, -1, 1, 1), track.height() / 2 + 1, track.height() / 2 + 1);
    }
}

SettingsPopupPicker::SettingsPopupPicker(std::vector<QString> items, int width, QWidget* parent)
    : QAbstractButton(parent)
    , items_(std::move(items))
    , width_(width)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // Repainted as the pointer comes and goes.
    setAttribute(Qt::WA_Hover);
    setFont(theme::font(13));
    // sizeHint uses width_, which the initialiser list has set by now. In a constructor the call
    // reaches this class's own version, even for a derived picker.
    setFixedSize(sizeHint());
    connect(this, &QAbstractButton::clicked, this, &SettingsPopupPicker::openList);
}

void SettingsPopupPicker::setCurrentIndex(int index)
{
    // An index outside the items becomes -1, which paintEvent relies on before it reads items_. No
    // signal is emitted, so setting the index from code isn't taken for a user's choice.
    currentIndex_ = index >= 0 && index < static_cast<int>(items_.size()) ? index : -1;
    update();
}

QSize SettingsPopupPicker::sizeHint() const
{
    return {width_, pickerHeight};
}

void SettingsPopupPicker::openList()
{
    // The menu is built anew each time, so its check mark follows the current index. It lives on
    // the stack because exec returns only after the list has closed.
    QMenu list(this);
    list.setMinimumWidth(width());
    for (std::size_t index = 0; index < items_.size(); ++index) {
        QAction* item = list.addAction(items_[index]);
        item->setCheckable(true);
        item->setChecked(static_cast<int>(index) == currentIndex_);
        connect(item, &QAction::triggered, this, [this, index] {
            // The index is updated before the signal, so a listener already sees the new choice.
            // Picking the current item again emits activated too, while closing the list without a
            // choice emits nothing.
            setCurrentIndex(static_cast<int>(index));
            emit activated(static_cast<int>(index));
        });
    }
    list.exec(mapToGlobal(QPoint(0, height() + 2)));
}

void SettingsPopupPicker::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel inwards puts the one-pixel border on whole pixels, which keeps it sharp and
    // inside the widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(hasFocus() ? theme::accent() : QColor(255, 255, 255, 30), 1));
    painter.setBrush(underMouse() || isDown() ? theme::mixed(theme::controlBackground(), Qt::white, 0.08)
                                          : theme::controlBackground());
    painter.drawRoundedRect(box, 6, 6);
    const int chevron = 12;
    const QRectF arrows(width() - 8 - chevron, (height() - chevron) / 2.0, chevron, chevron);
    icons::paint(painter, arrows, "chevron.up.chevron.down", theme::secondaryText());
    if (currentIndex_ >= 0) {
        painter.setPen(isEnabled() ? theme::text() : theme::tertiaryText());
        painter.setFont(font());
        // The label starts at 10 and ends 4 pixels before the arrows. At a width of 100 the arrows
        // begin at 80, so the text gets 66 pixels, up to x 76, and a longer one is shortened at
        // its end.
        const QRectF label(10, 0, arrows.left() - 14, height());
        painter.drawText(label, Qt::AlignVCenter | Qt::AlignLeft,
                         fontMetrics().elidedText(items_[static_cast<std::size_t>(currentIndex_)], Qt::ElideRight,
                                                  static_cast<int>(label.width())));
    }
}

} // namespace tavren
