/*
 * Lays out a dialog with the rendered Markdown notes above a Close button; the text is set once,
 * in the constructor, and can be read back as plain text.
 */
#include "ui/shell/WhatsNewWindow.h"

#include "ui/kit/HoverButton.h"
#include "ui/kit/Theme.h"
#include "ui/shell/SettingsPieces.h"

#include <QHBoxLayout>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace tavren {

// CustomizeWindowHint turns off the default window decorations, leaving the title and close button
// named here.
WhatsNewWindow::WhatsNewWindow(const QString& notes, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint)
    , text_(new QTextBrowser(this))
{
    setWindowTitle(title);
    setObjectName("whatsNewWindow");
    resize(560, 520);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 20);
    column->setSpacing(16);
    text_->setObjectName("notes");
    text_->setFrameShape(QFrame::NoFrame);
    text_->setOpenExternalLinks(false);
    text_->setFont(theme::font(13));
    // The window's own background: the notes read as the window's content, not as a field.
    QPalette palette = text_->palette();
    palette.setColor(QPalette::Base, theme::windowBackground());
    text_->setPalette(palette);
    // Without a margin of its own, the text lines up with the column's 24 pixel side margins.
    text_->document()->setDocumentMargin(0);
    text_->setMarkdown(notes);
    // The stretch gives extra height to the notes when the window grows.
    column->addWidget(text_, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    HoverButton* close = makeBorderedButton(QStringLiteral("Close"), this);
    close->setObjectName("close");
    // accept() hides the dialog without deleting it, so its owner can show it again.
    connect(close, &QAbstractButton::clicked, this, &QDialog::accept);
    buttons->addWidget(close);
    column->addLayout(buttons);
}

QString WhatsNewWindow::shownText() const
{
    // Markup is gone here: "**new**" in the notes comes back as "new".
    return text_->toPlainText();
}

} // namespace tavren
