/*
 * Connects the shortcuts model to widgets. The constructor builds one row view per face of the
 * model and keeps them in the model's order; after that, a click or key press changes the model
 * and refresh() pushes the new faces into the same views by index. While a row records, the
 * model's setKeyMonitor callback makes the tab an event filter on the whole application, and
 * eventFilter turns Qt key presses into the key codes and flags the model expects. Showing the
 * page reloads the shortcuts from the manager, and hiding or destroying it ends the recording.
 */
#include "ui/shell/ShortcutsSettingsTab.h"

#include "platform/input/InputEventSource.h"
#include "ui/kit/HoverButton.h"
#include "ui/kit/Icons.h"
#include "ui/kit/SymbolView.h"
#include "ui/kit/Theme.h"
#include "ui/shell/SettingsPieces.h"
#include "ui/shell/SettingsTabs.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>

namespace tavren {

// The box that shows a row's combination; a click starts or ends recording.
class ShortcutKeyBox : public QAbstractButton {
public:
    explicit ShortcutKeyBox(QWidget* parent)
        : QAbstractButton(parent)
    {
        setCursor(Qt::PointingHandCursor);
        // A click on the box leaves the keyboard focus where it was.
        setFocusPolicy(Qt::NoFocus);
        setFixedHeight(ShortcutsSettingsModel::keyBoxHeight);
    }

    // Takes a face and hides the inherited show() without arguments. The face and text must be set
    // before the width is computed, since sizeHint() reads both.
    void show(const ShortcutRowFace& face)
    {
        face_ = face;
        setText(QString::fromStdString(face.keyBoxText));
        setFixedWidth(sizeHint().width());
        update();
    }

    // The widest of the minimum and the content with padding on both sides. A 90 pixel text with
    // the plus needs 12 + 8 + 90 + 32 = 142 pixels; an 80 pixel text without it needs 112 and gets
    // the minimum of 130.
    QSize sizeHint() const override
    {
        const int plus = face_.keyBoxShowsPlus ? plusSide + gap : 0;
        const int content = plus + QFontMetrics(textFont()).horizontalAdvance(text());
        return {std::max(ShortcutsSettingsModel::keyBoxMinimumWidth, content + 2 * padding),
                ShortcutsSettingsModel::keyBoxHeight};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const bool recording = face_.look == ShortcutKeyBoxLook::recording;
        QColor border = theme::secondaryText();
        border.setAlphaF(border.alphaF() * 0.3);
        const QColor ink = recording                                     ? theme::accent()
                           : face_.look == ShortcutKeyBoxLook::empty ? theme::secondaryText()
                                                                     : theme::text();
        // Inset by half a pixel, so the one pixel wide outline lies on whole pixels and is not cut
        // off at the widget's edge.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.setBrush(recording ? theme::mixed(theme::controlBackground(), theme::accent(), 0.12)
                                   : theme::controlBackground());
        painter.setPen(QPen(recording ? theme::accent() : border, 1));
        painter.drawRoundedRect(box, theme::controlRadius, theme::controlRadius);

        const QFont font = textFont();
        const int textWidth = QFontMetrics(font).horizontalAdvance(text());
        const int plus = face_.keyBoxShowsPlus ? plusSide + gap : 0;
        // Centres the plus, gap and text as one group: in a box 142 wide with 20 for the plus and
        // 90 of text, the group starts at 16.
        qreal left = (width() - plus - textWidth) / 2.0;
        if (face_.keyBoxShowsPlus) {
            icons::paint(painter, QRectF(left, (height() - plusSide) / 2.0, plusSide, plusSide), "plus", ink);
            left += plus;
        }
        painter.setFont(font);
        painter.setPen(ink);
        painter.drawText(QRectF(left, 0, textWidth + 1, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
    }

private:
    static constexpr int padding = 16;
    static constexpr int plusSide = 12;
    static constexpr int gap = 8;

    // Shared by sizeHint() and paintEvent(), so the text is measured in the font it is painted
    // with.
    QFont textFont() const
    {
        return face_.keyBoxIsMonospaced ? theme::monospacedDigitFont(13, QFont::Medium) : theme::font(13, QFont::Medium);
    }

    ShortcutRowFace face_;
};

ShortcutRowView::ShortcutRowView(QWidget* parent)
    : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, settings_geometry::rowVerticalPadding, 0, settings_geometry::rowVerticalPadding);
    row->setSpacing(settings_geometry::rowSpacing);
    auto* label = new QHBoxLayout;
    label->setSpacing(12);
    icon_ = new SymbolView({}, 16, theme::secondaryText(), 24, this);
    title_ = new QLabel(this);
    title_->setFont(theme::font(13));
    label->addWidget(icon_);
    label->addWidget(title_);
    row->addLayout(label);
    // The stretch takes the spare width and keeps the key box at the right edge, so a longer text
    // makes the box grow to the left.
    row->addStretch(1);
    button_ = new HoverButton(this);
    button_->setObjectName("rowButton");
    button_->setIconSize(14);
    ButtonLook look = ButtonLook::plain();
    look.content = theme::secondaryText();
    look.hoverContent = theme::text();
    button_->setLook(look);
    button_->setPadding(6, 6);
    row->addWidget(button_, 0, Qt::AlignVCenter);
    keyBox_ = new ShortcutKeyBox(this);
    keyBox_->setObjectName("keyBox");
    row->addWidget(keyBox_, 0, Qt::AlignVCenter);
}

QAbstractButton* ShortcutRowView::keyBox() const
{
    return keyBox_;
}

QAbstractButton* ShortcutRowView::button() const
{
    return button_;
}

void ShortcutRowView::show(const ShortcutRowFace& face)
{
    face_ = face;
    // The object name follows the title, so a row can be looked up by it among the page's
    // children.
    setObjectName(QString::fromStdString(face.title));
    icon_->setSymbol(face.icon, theme::secondaryText());
    title_->setText(QString::fromStdString(face.title));
    button_->setIconName(face.buttonIcon);
    button_->setToolTip(QString::fromStdString(face.buttonToolTip));
    keyBox_->show(face);
}

ShortcutsSettingsTab::ShortcutsSettingsTab(GlobalShortcutManager& manager, InputEventSource* input, QWidget* parent)
    : QWidget(parent)
    , model_(manager)
    , input_(input)
{
    SettingsContainer* container = SettingsContainer::fill(this);
    auto* section = new SettingsSection(container);
    // Nothing has been loaded yet, so these faces hold the defaults. Only their actions and order
    // are used here; showEvent brings in the manager's shortcuts.
    for (const ShortcutRowFace& face : model_.rows()) {
        auto* view = new ShortcutRowView;
        // Copied for the lambdas, because `face` refers into a temporary vector that is gone once
        // the loop ends.
        const ShortcutAction action = face.action;
        connect(view->keyBox(), &QAbstractButton::clicked, this, [this, action] {
            model_.toggleRecording(action);
            refresh();
        });
        connect(view->button(), &QAbstractButton::clicked, this, [this, action] {
            model_.pressRowButton(action);
            refresh();
        });
        section->addRow(view);
        rows_.push_back(view);
    }
    container->add(section);
    // Filtering on the application object catches key presses whichever widget has the focus. The
    // callback captures this tab, so it must not be called after the tab is gone.
    model_.setKeyMonitor = [this](bool on) {
        if (on) {
            qApp->installEventFilter(this);
        } else {
            qApp->removeEventFilter(this);
        }
    };
    // The views have been given no face so far; this fills in their icons, texts and buttons.
    refresh();
}

ShortcutsSettingsTab::~ShortcutsSettingsTab()
{
    // Done here while the tab is still whole, since stopping calls back into it to remove the
    // event filter.
    model_.stopRecordingShortcut();
}

ShortcutRowView* ShortcutsSettingsTab::row(ShortcutAction action) const
{
    // Relies on the enum values matching the row order; at() throws for a value beyond the last
    // row.
    return rows_.at(static_cast<std::size_t>(action));
}

void ShortcutsSettingsTab::refresh()
{
    const std::vector<ShortcutRowFace> faces = model_.rows();
    for (std::size_t index = 0; index < faces.size() && index < rows_.size(); ++index) {
        rows_[index]->show(faces[index]);
    }
}

// Works in two steps: Qt first asks with ShortcutOverride whether a key is wanted, and accepting
// that makes it arrive as a normal KeyPress, which is then given to the model. Events of other
// kinds pass through, so the mouse still works and a click on the key box can end the recording.
bool ShortcutsSettingsTab::eventFilter(QObject* watched, QEvent* event)
{
    const std::optional<ShortcutAction> action = model_.recordingAction();
    if (!action) {
        return QWidget::eventFilter(watched, event);
    }
    if (event->type() == QEvent::ShortcutOverride) {
        // Claimed, so that no menu shortcut (Ctrl+Q included) runs while recording.
        event->accept();
        return true;
    }
    if (event->type() != QEvent::KeyPress) {
        return QWidget::eventFilter(watched, event);
    }
    const auto* press = static_cast<const QKeyEvent*>(event);
    // Without an input source there is no key code, and the model then swallows the press and goes
    // on recording.
    const std::optional<std::uint16_t> keyCode =
        input_ ? input_->keyCodeForNativeKey(press->nativeScanCode()) : std::nullopt;
    const bool consumed = model_.handleShortcutKeyDown(
        keyCode, ShortcutsSettingsModel::flagsForModifiers(press->modifiers()), *action);
    // The press may have ended the recording, in which case the model has already removed this
    // filter and the row now shows the new combination.
    refresh();
    return consumed;
}

void ShortcutsSettingsTab::showEvent(QShowEvent* event)
{
    model_.loadCurrentShortcuts();
    refresh();
    QWidget::showEvent(event);
}

void ShortcutsSettingsTab::hideEvent(QHideEvent* event)
{
    // Also releases the global shortcuts, which would otherwise stay held while the page is out of
    // sight.
    model_.stopRecordingShortcut();
    refresh();
    QWidget::hideEvent(event);
}

} // namespace tavren
