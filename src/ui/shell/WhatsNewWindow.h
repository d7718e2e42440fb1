#pragma once
// The notes of this version in a window of our own: they ship with the application, so
// they show without a network or a browser. Escape or Close hides the window. Main thread
// only.

#include <QDialog>

class QTextBrowser;

namespace tavren {

class WhatsNewWindow final : public QDialog {
    Q_OBJECT

public:
    static constexpr const char* title = "What's New in Tavren";

    // `notes` in Markdown.
    explicit WhatsNewWindow(const QString& notes, QWidget* parent = nullptr);

    // The notes as shown, as plain text.
    QString shownText() const;

private:
    QTextBrowser* text_;
};

} // namespace tavren
