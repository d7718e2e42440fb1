/*
 * Runs the application under test in its own process and talks to it through files and X11
 * windows. The constructor lays out the session folder and writes the JSON files, start() launches
 * the binary with an environment pointing there, and the remaining methods poll the process,
 * search its windows or read what it wrote. Before start() there is no process: queries then
 * report nothing and signals are dropped. Processes of one session share the folder, and so its
 * answers, permissions and logs.
 */
#include "support/AppProcess.h"

#include "support/TempDir.h"
#include "support/WindowProbe.h"
#include "support/XdoTool.h"

#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include <signal.h>

namespace tavren::test {

namespace {

// Writes a neighbouring file and renames it over the target, so that an application reading at the
// same moment gets the old document or the new one, never half of one.
void writeJson(const std::filesystem::path& file, const nlohmann::json& value)
{
    std::filesystem::create_directories(file.parent_path());
    const auto temporary = file.string() + ".tmp";
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the rename.
    std::ofstream(temporary) << value.dump(2);
    std::filesystem::rename(temporary, file);
}

} // namespace

std::filesystem::path applicationBinary()
{
    return TAVREN_APP_BINARY;
}

AppProcess::AppProcess(Options options)
    : options_(std::move(options))
{
    // Shared ownership keeps the folder until the last process of the session is gone. The pointer
    // in sessionOf is followed only in this constructor, so the first process object may be
    // destroyed earlier.
    if (options_.sessionOf) {
        session_ = options_.sessionOf->session_;
    } else {
        session_ = std::make_shared<TempDir>();
    }
    home_ = session_->path() / "home";
    hooks_ = session_->path() / "hooks";
    std::filesystem::create_directories(home_);
    std::filesystem::create_directories(hooks_);
    // A second launch must find the preferences as the first left them, so its own `preferences`
    // option is ignored. Answers and permissions, when given, do replace the shared ones.
    if (!options_.sessionOf) {
        writeJson(preferencesFile(), options_.preferences);
    }
    if (options_.answers) {
        setAnswers(*options_.answers);
    }
    if (options_.permissions) {
        setPermissions(*options_.permissions);
    }
}

AppProcess::~AppProcess()
{
    if (isRunning()) {
        process_->kill();
        process_->waitForFinished(10000);
    }
}

// A failed launch is recorded by ASSERT_TRUE, which leaves only this method; the calling test goes
// on unless it checks for itself.
void AppProcess::start()
{
    process_ = std::make_unique<QProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", QString::fromStdString(home_.string()));
    environment.insert("XDG_CONFIG_HOME", QString::fromStdString(configHome().string()));
    environment.insert("XDG_DATA_HOME", QString::fromStdString((home_ / ".local" / "share").string()));
    if (options_.realDialogs) {
        // Removed, not just left unset: the environment is a copy of the test's own, which may
        // carry the variable.
        environment.remove("TAVREN_TEST_HOOKS");
    } else {
        environment.insert("TAVREN_TEST_HOOKS", QString::fromStdString(hooks_.string()));
    }
    // The window searches go through X11, so the application has to open X11 windows.
    environment.insert("QT_QPA_PLATFORM", "xcb");
    if (options_.temporaryFolder) {
        std::filesystem::create_directories(*options_.temporaryFolder);
        environment.insert("TMPDIR", QString::fromStdString(options_.temporaryFolder->string()));
    }
    // The application's log on its standard error: what a test waits for, and what a
    // failing test prints.
    environment.insert("TAVREN_DEBUG", "1");
    environment.remove("TAVREN_TEST_APP");
    environment.insert("LSAN_OPTIONS", "suppressions=" TAVREN_TEST_SUPPORT_DIR "/lsan-suppressions.txt");
    process_->setProcessEnvironment(environment);
    if (options_.workingDirectory) {
        process_->setWorkingDirectory(QString::fromStdString(options_.workingDirectory->string()));
    }
    // Into files, so that a chatty process never blocks on a full pipe.
    process_->setStandardOutputFile(QString::fromStdString((hooks_ / "stdout.log").string()), QIODevice::Append);
    // Append keeps the output of earlier launches in the session; the default mode would truncate
    // it at each start.
    process_->setStandardErrorFile(QString::fromStdString((hooks_ / "stderr.log").string()), QIODevice::Append);
    process_->start(QString::fromStdString(applicationBinary().string()), options_.arguments);
    ASSERT_TRUE(process_->waitForStarted(20000)) << "the application did not start";
}

qint64 AppProcess::pid() const
{
    return process_ ? process_->processId() : 0;
}

bool AppProcess::isRunning() const
{
    return process_ && process_->state() != QProcess::NotRunning;
}

void AppProcess::setAnswers(const nlohmann::json& answers) const
{
    writeJson(hooks_ / "answers.json", answers);
}

void AppProcess::setPermissions(const nlohmann::json& permissions) const
{
    writeJson(hooks_ / "permissions.json", permissions);
}

// Gives an empty list while the log does not exist, since the first read then fails at once.
std::vector<nlohmann::json> AppProcess::dialogs() const
{
    std::vector<nlohmann::json> result;
    std::ifstream in(hooks_ / "dialogs.jsonl");
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty()) {
            result.push_back(nlohmann::json::parse(line));
        }
    }
    return result;
}

std::vector<unsigned long> AppProcess::windows(const QStringList& arguments) const
{
    if (!isRunning()) {
        return {};
    }
    // With --all a window has to meet every condition; xdotool would otherwise accept a match on
    // any one of them.
    return searchWindows(QStringList{"--all", "--onlyvisible", "--pid", QString::number(pid())} + arguments);
}

std::optional<unsigned long> AppProcess::waitForWindow(const QStringList& arguments, int timeoutMs) const
{
    std::optional<unsigned long> found;
    waitUntil([&] {
        const auto ids = windows(arguments);
        if (!ids.empty()) {
            found = ids.front();
        }
        // Also stops when the process has ended, so a crash at start-up does not use up the whole
        // timeout.
        return found.has_value() || !isRunning();
    }, timeoutMs);
    return found;
}

void AppProcess::sendSignal(int signal) const
{
    // Without a running process pid() is 0, and kill() with 0 would signal the test's own process
    // group.
    if (isRunning()) {
        ::kill(pid_t(pid()), signal);
    }
}

std::optional<int> AppProcess::waitForExit(int timeoutMs)
{
    if (!process_) {
        return std::nullopt;
    }
    if (!waitUntil([&] { return !isRunning(); }, timeoutMs)) {
        return std::nullopt;
    }
    // A process ended by a signal it does not handle counts as crashed, and its exit code means
    // nothing.
    if (process_->exitStatus() != QProcess::NormalExit) {
        return std::nullopt;
    }
    return process_->exitCode();
}

QString AppProcess::standardError() const
{
    std::ifstream in(hooks_ / "stderr.log");
    std::stringstream text;
    text << in.rdbuf();
    return QString::fromStdString(text.str());
}

} // namespace tavren::test
