/*
 * Builds the fixed-size onboarding window once and afterwards changes only its permission cards
 * and its footer. setFlags derives the content from the flags, replaces the cards when their rows
 * differ, and shows either the Continue button or the instruction. Clicks leave as signals, so the
 * window grants nothing itself. An ordinary close becomes a request as well, and only closeForGood
 * gets past that.
 */
#include "ui/shell/PermissionsWindow.h"

#include "ui/kit/HoverButton.h"
#include "ui/kit/SymbolView.h"
#include "ui/kit/Theme.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace tavren {

namespace {

constexpr QSize windowSize(500, 640);

// One permission on a rounded card.
class PermissionRowView : public QWidget {
public:
    // The status is fixed at construction: a changed permission gets a new view, not an update of
    // this one.
    PermissionRowView(const PermissionRowContent& row, QWidget* parent)
        : QWidget(parent)
    {
        setObjectName(QString("permissionRow-%1").arg(QString::fromStdString(row.title)));
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(16, 16, 16, 16);
        layout->setSpacing(16);
        layout->addWidget(new SymbolView(row.icon, 24, row.isGranted ? theme::success() : theme::secondaryText(), 40, this));
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto* title = new QLabel(QString::fromStdString(row.title), this);
        title->setFont(theme::font(14, QFont::DemiBold));
        auto* description = new QLabel(QString::fromStdString(row.description), this);
        description->setFont(theme::font(12));
        description->setWordWrap(true);
        // A copy of the palette is changed and set back, so only this label takes the secondary
        // colour.
        QPalette secondary = description->palette();
        secondary.setColor(QPalette::WindowText, theme::secondaryText());
        description->setPalette(secondary);
        texts->addWidget(title);
        texts->addWidget(description);
        layout->addLayout(texts, 1);
        if (row.isGranted) {
            layout->addWidget(new SymbolView(PermissionsContent::grantedIcon, 20, theme::success(), 20, this));
        } else {
            grant = HoverButton::pill(PermissionsContent::grantTitle, theme::accent(), this);
            grant->setObjectName("grant");
            // Starting from the current look and changing one field keeps the rest of the pill's
            // appearance.
            ButtonLook look = grant->look();
            look.cornerRadius = 6;
            grant->setLook(look);
            grant->setPadding(12, 4);
            grant->setFont(theme::font(12, QFont::DemiBold));
            layout->addWidget(grant);
        }
    }

    // Null when the permission is granted, so rebuildRows tests it before connecting.
    HoverButton* grant = nullptr;

protected:
    // Qt paints a parent before its children, so the card lands behind the icon, the labels and
    // the button.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(theme::controlBackground());
        painter.drawRoundedRect(QRectF(rect()), theme::rowRadius, theme::rowRadius);
    }
};

} // namespace

// CustomizeWindowHint turns off the default title bar hints, which leaves the title and the close
// button and asks for no minimise or maximise button.
PermissionsWindow::PermissionsWindow(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint)
{
    setWindowTitle(PermissionsContent::windowTitle);
    setFixedSize(windowSize);
    setAutoFillBackground(true);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto* header = new QVBoxLayout;
    header->setContentsMargins(0, 40, 0, 32);
    header->setSpacing(12);
    header->addWidget(new SymbolView(PermissionsContent::headerIcon, 48, theme::accent(), 48, this), 0, Qt::AlignHCenter);
    auto* heading = new QLabel(PermissionsContent::heading, this);
    heading->setFont(theme::font(24, QFont::Bold));
    header->addWidget(heading, 0, Qt::AlignHCenter);
    auto* explanation = new QLabel(PermissionsContent::explanation, this);
    explanation->setFont(theme::font(14));
    explanation->setWordWrap(true);
    explanation->setAlignment(Qt::AlignHCenter);
    explanation->setFixedWidth(400);
    QPalette secondary = explanation->palette();
    secondary.setColor(QPalette::WindowText, theme::secondaryText());
    explanation->setPalette(secondary);
    header->addWidget(explanation, 0, Qt::AlignHCenter);
    outer->addLayout(header);

    // Left empty here; the setFlags call at the end of the constructor adds the first cards.
    rows_ = new QVBoxLayout;
    rows_->setContentsMargins(32, 0, 32, 0);
    rows_->setSpacing(16);
    outer->addLayout(rows_);
    // The stretch takes up the spare height and so keeps the footer at the bottom edge.
    outer->addStretch(1);

    auto* footer = new QVBoxLayout;
    footer->setContentsMargins(32, 0, 32, 32);
    footer->setSpacing(16);
    continueButton_ = HoverButton::pill(PermissionsContent::continueTitle, theme::accent(), this);
    continueButton_->setObjectName("continue");
    ButtonLook look = continueButton_->look();
    look.cornerRadius = 8;
    continueButton_->setLook(look);
    continueButton_->setFont(theme::font(14, QFont::DemiBold));
    continueButton_->setFixedHeight(44);
    continueButton_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(continueButton_, &QAbstractButton::clicked, this, &PermissionsWindow::continueRequested);
    instruction_ = new QLabel(PermissionsContent::instruction, this);
    instruction_->setObjectName("instruction");
    instruction_->setFont(theme::font(12));
    instruction_->setWordWrap(true);
    instruction_->setAlignment(Qt::AlignHCenter);
    instruction_->setPalette(secondary);
    // Both sit in the same footer, and setFlags makes exactly one of them visible.
    footer->addWidget(continueButton_);
    footer->addWidget(instruction_);
    outer->addLayout(footer);

    // Has to come last, because it uses rows_, continueButton_ and instruction_. It fills in the
    // cards and the footer before the first real flags arrive.
    setFlags({});
}

void PermissionsWindow::setFlags(const PermissionFlags& flags)
{
    const PermissionsContent next = PermissionsContent::forFlags(flags);
    // Compared before content_ is overwritten. The count makes sure an empty layout is filled even
    // if the rows are equal.
    const bool rowsChanged = next.rows != content_.rows || rows_->count() == 0;
    content_ = next;
    if (rowsChanged) {
        rebuildRows();
    }
    continueButton_->setVisible(content_.showsContinue);
    instruction_->setVisible(!content_.showsContinue);
}

void PermissionsWindow::rebuildRows()
{
    // takeAt returns null once the layout is empty, which ends the loop. Deleting an item does not
    // delete its widget, so without the first delete the old card would stay on the window.
    while (QLayoutItem* item = rows_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const auto& row : content_.rows) {
        auto* view = new PermissionRowView(row, this);
        if (view->grant) {
            // The handler keeps only the kind, since a later setFlags replaces the rows in
            // content_.
            const PermissionKind kind = row.kind;
            connect(view->grant, &QAbstractButton::clicked, this, [this, kind] { emit grantRequested(kind); });
        }
        rows_->addWidget(view);
    }
}

// The flag is set before close(), which calls closeEvent at once and would otherwise be refused.
// It is not reset, so later closes are accepted too.
void PermissionsWindow::closeForGood()
{
    closingForGood_ = true;
    close();
}

void PermissionsWindow::closeEvent(QCloseEvent* event)
{
    if (closingForGood_) {
        event->accept();
        return;
    }
    // Refusing the event keeps the window open while the receiver of closeRequested decides.
    event->ignore();
    emit closeRequested();
}

} // namespace tavren
