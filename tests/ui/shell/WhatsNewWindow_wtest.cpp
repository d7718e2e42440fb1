/*
 * Loads the release notes that ship with the program, opens them in the window and checks that the
 * text appears rendered, without Markdown marks. The window is then closed twice, by Escape and by
 * its button, and shown again in between so that the second close has something to hide.
 */
#include "ui/shell/WhatsNewWindow.h"

#include "ui/shell/ShellNotices.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QTextBrowser>
#include <gtest/gtest.h>

using namespace tavren;

TEST(WhatsNewWindow, ShowsTheShippedNotesAsTextAndClosesWithEscapeOrClose)
{
    const std::optional<std::string> notes = whatsNewNotes();
    ASSERT_TRUE(notes);
    WhatsNewWindow window(QString::fromStdString(*notes));
    window.show();
    EXPECT_EQ(window.windowTitle(), "What's New in Tavren");
    // Rendered, not shown as Markdown source.
    const QString shown = window.shownText();
    EXPECT_TRUE(shown.startsWith("Tavren 0.1")) << shown.left(40).toStdString();
    EXPECT_TRUE(shown.contains("Recording\n")) << shown.toStdString();
    EXPECT_FALSE(shown.contains("# ")) << shown.toStdString();
    EXPECT_FALSE(shown.contains("- Record a whole display")) << "list marks are drawn, not written";

    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // Escape goes to the text view, not to the window, so it must close the window from there too.
    QApplication::sendEvent(window.findChild<QTextBrowser*>("notes"), &escape);
    EXPECT_FALSE(window.isVisible());

    window.show();
    auto* close = window.findChild<QAbstractButton*>("close");
    ASSERT_TRUE(close);
    close->click();
    EXPECT_FALSE(window.isVisible());
}
