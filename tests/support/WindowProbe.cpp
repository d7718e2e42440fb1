/*
 * Asks the X server and the window manager about windows by running command line tools and parsing
 * what they print. Every query goes through runTool, which turns a timeout or a non-zero exit into
 * an empty optional; the callers pass that on as an empty result, false or a placeholder text.
 * Nothing is cached, so two calls in a row can see different desktops.
 */
#include "support/WindowProbe.h"

#include "support/XdoTool.h"

#include <QProcess>
#include <QRegularExpression>

namespace tavren::test {

std::optional<QString> runTool(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    // Waiting through waitUntil keeps this process handling events, so its own windows stay
    // responsive while the tool looks at them.
    const bool finished = waitUntil([&] { return process.state() == QProcess::NotRunning; }, 20000);
    if (!finished) {
        // A tool still running after 20 seconds is killed and waited for, so none is left behind
        // for the next call.
        process.kill();
        process.waitForFinished();
        return std::nullopt;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        return std::nullopt;
    }
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

std::vector<unsigned long> searchWindows(const QStringList& arguments)
{
    std::vector<unsigned long> ids;
    const auto output = runTool("xdotool", QStringList{"search"} + arguments);
    if (!output) {
        return ids;
    }
    for (const QString& line : output->split('\n', Qt::SkipEmptyParts)) {
        bool ok = false;
        // Lines that are not a plain decimal number are skipped instead of becoming window 0.
        const unsigned long id = line.trimmed().toULong(&ok);
        if (ok) {
            ids.push_back(id);
        }
    }
    return ids;
}

QString windowProperty(unsigned long window, const QString& property)
{
    const auto output = runTool("xprop", {"-id", QString::number(window), property});
    if (!output) {
        return {};
    }
    // "NAME(TYPE) = value" or "NAME:  not found."
    const qsizetype equals = output->indexOf(" = ");
    // The first " = " ends the name and type, so a value may itself contain one. For
    // WM_CLASS(STRING) = "a", "B" the result is "a", "B" with its quotes; an unset property has no
    // such separator.
    return equals < 0 ? QString() : output->mid(equals + 3).trimmed();
}

QStringList windowStates(unsigned long window)
{
    QStringList states;
    // An unset property gives an empty string, which splits into no parts at all, so the list is
    // then empty.
    for (const QString& part : windowProperty(window, "_NET_WM_STATE").split(',', Qt::SkipEmptyParts)) {
        states << part.trimmed();
    }
    return states;
}

QStringList windowClass(unsigned long window)
{
    QStringList parts;
    for (const QString& part : windowProperty(window, "WM_CLASS").split(',', Qt::SkipEmptyParts)) {
        QString text = part.trimmed();
        if (text.startsWith('"') && text.endsWith('"')) {
            // Drops one quote at each end: "editor" with its quotes has 8 characters, and the 6
            // from index 1 remain.
            text = text.mid(1, text.size() - 2);
        }
        parts << text;
    }
    return parts;
}

std::optional<QRect> windowGeometry(unsigned long window)
{
    const auto output = runTool("xwininfo", {"-id", QString::number(window)});
    if (!output) {
        return std::nullopt;
    }
    // Finds the first "label: number" in the output. The match is case-sensitive, so "Width" does
    // not hit the "Border width" line, and the sign is optional because a window can lie left of
    // or above the screen's origin.
    const auto number = [&](const char* label) -> std::optional<int> {
        const QRegularExpression pattern(QString(label) + R"(:\s+(-?\d+))");
        const auto match = pattern.match(*output);
        return match.hasMatch() ? std::optional<int>(match.captured(1).toInt()) : std::nullopt;
    };
    const auto x = number("Absolute upper-left X");
    const auto y = number("Absolute upper-left Y");
    const auto width = number("Width");
    const auto height = number("Height");
    if (!x || !y || !width || !height) {
        return std::nullopt;
    }
    return QRect(*x, *y, *width, *height);
}

bool isViewable(unsigned long window)
{
    const auto output = runTool("xwininfo", {"-id", QString::number(window)});
    // A mapped window whose ancestor is unmapped reports IsUnviewable, so this asks for more than
    // being mapped.
    return output && output->contains("Map State: IsViewable");
}

std::optional<unsigned long> activeWindow()
{
    const auto output = runTool("xdotool", {"getactivewindow"});
    bool ok = false;
    // ok stays false when the tool failed, so the 0 used as a filler is never returned as an id.
    const unsigned long id = output ? output->trimmed().toULong(&ok) : 0;
    return ok ? std::optional(id) : std::nullopt;
}

std::string describeDesktop(unsigned long window)
{
    QString text = runTool("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK", "_NET_CURRENT_DESKTOP", "_NET_WORKAREA",
                                     "_NET_ACTIVE_WINDOW"})
                       .value_or("(xprop failed)\n");
    // pgrep exits with 1 when nothing matches, which runTool reports as a failure; hence the text
    // about no such process.
    text += runTool("pgrep", {"-a", "openbox|xcompmgr|tavren"}).value_or("(no openbox, xcompmgr or tavren runs)\n");
    // 0 stands for no particular window and leaves out the window's own part.
    if (window != 0) {
        text += runTool("xwininfo", {"-id", QString::number(window)}).value_or("(xwininfo failed)\n");
        text += runTool("xprop", {"-id", QString::number(window), "_NET_WM_DESKTOP", "_NET_WM_STATE", "WM_STATE"})
                    .value_or("(xprop failed)\n");
    }
    return text.toStdString();
}

} // namespace tavren::test
