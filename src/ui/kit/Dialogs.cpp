#include "ui/kit/Dialogs.h"

#include "ui/kit/TestHooks.h"

#include <QApplication>
#include <QFileDialog>
#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>

namespace tavren {
namespace {

// The test's answer to a file panel of `kind` (none cancels), recorded with what it showed.
std::optional<std::filesystem::path> scriptedPath(TestHooks& hooks, const std::string& kind, const std::string& title,
                                                  const std::string& message)
{
    std::optional<std::filesystem::path> chosen;
    if (const auto answer = hooks.nextAnswer(kind); answer && answer->is_string()) {
        chosen = answer->get<std::string>();
    }
    hooks.record({{"kind", kind},
                  {"title", title},
                  {"message", message},
                  {"buttons", nlohmann::json::array()},
                  {"answer", chosen ? nlohmann::json(chosen->string()) : nlohmann::json()}});
    return chosen;
}

// The folder of `path` or of one of its parents whose name ends with `extension`; none
// when no folder on the way is one.
std::optional<std::filesystem::path> packageOf(const std::filesystem::path& path, const std::string& extension)
{
    if (extension.empty()) {
        return std::nullopt;
    }
    std::filesystem::path item = path.has_filename() ? path : path.parent_path();
    for (; item.has_filename(); item = item.parent_path()) {
        std::error_code error;
        if (item.extension() == extension && std::filesystem::is_directory(item, error)) {
            return item;
        }
    }
    return std::nullopt;
}

// A file dialog that takes document folders whole: going into one (double-click, or a
// path typed and confirmed) chooses it, and so does confirming it or anything inside it.
class PackageFileDialog final : public QFileDialog {
public:
    PackageFileDialog(QWidget* parent, const QString& caption, std::string extension)
        : QFileDialog(parent, caption), extension_(std::move(extension))
    {
        // A desktop's own dialog would go into the folders: this one is ours to steer.
        if (!extension_.empty()) {
            setOption(QFileDialog::DontUseNativeDialog);
        }
        connect(this, &QFileDialog::directoryEntered, this, [this](const QString& folder) {
            if (isVisible()) {
                choose(std::filesystem::path(folder.toStdString()));
            }
        });
    }

    std::optional<std::filesystem::path> chosen() const { return chosen_; }

    void accept() override
    {
        const QStringList selected = selectedFiles();
        if (!selected.isEmpty() && choose(std::filesystem::path(selected.front().toStdString()))) {
            return;
        }
        QFileDialog::accept();
    }

private:
    bool choose(const std::filesystem::path& item)
    {
        const std::optional<std::filesystem::path> package = packageOf(item, extension_);
        if (!package || chosen_) {
            return bool(package);
        }
        chosen_ = package;
        QDialog::accept();
        return true;
    }

    std::string extension_;
    std::optional<std::filesystem::path> chosen_;
};

// The window manager writes the box's title in its title bar, beside the window's icon and
// buttons, and shortens a title that does not fit ("Updates Come...h Your System"). The box
// is made at least as wide as the title needs in the box's own font, which title bars do
// not exceed, with room for those buttons; the box still narrows to its text otherwise.
void keepRoomForTheTitle(QMessageBox& box)
{
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (!grid) {
        return;
    }
    const int width = box.fontMetrics().horizontalAdvance(box.windowTitle()) + messageBoxTitleBarRoom;
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Minimum), grid->rowCount(), 0, 1,
                  grid->columnCount());
}

} // namespace

void Dialogs::showWarning(const std::string& title, const std::string& message)
{
    ask(QString::fromStdString(title), QString::fromStdString(message), {QStringLiteral("OK")},
        QApplication::activeWindow());
}

void Dialogs::showInformation(const std::string& title, const std::string& message)
{
    inform(QString::fromStdString(title), QString::fromStdString(message), QApplication::activeWindow());
}

void Dialogs::inform(const QString& title, const QString& message, QWidget* window)
{
    show(QMessageBox::Information, title, message, {QStringLiteral("OK")}, window);
}

int Dialogs::ask(const QString& title, const QString& message, const QStringList& buttons, QWidget* window)
{
    return show(QMessageBox::Warning, title, message, buttons, window);
}

int Dialogs::show(int icon, const QString& title, const QString& message, const QStringList& buttons, QWidget* window)
{
    if (buttons.isEmpty()) {
        return -1;
    }
    const bool notice = icon == QMessageBox::Information;
    if (TestHooks* hooks = TestHooks::active()) {
        int chosen = 0;
        if (const auto answer = hooks->nextAnswer("alert"); answer && answer->is_string()) {
            const int index = int(buttons.indexOf(QString::fromStdString(answer->get<std::string>())));
            chosen = index >= 0 ? index : 0;
        }
        nlohmann::json names = nlohmann::json::array();
        for (const QString& button : buttons) {
            names.push_back(button.toStdString());
        }
        hooks->record({{"kind", "alert"}, {"title", title.toStdString()}, {"message", message.toStdString()},
                       {"buttons", names}, {"answer", buttons.at(chosen).toStdString()},
                       {"icon", notice ? "information" : "warning"}});
        return chosen;
    }

    QMessageBox box(static_cast<QMessageBox::Icon>(icon), title, title, QMessageBox::NoButton, window);
    box.setInformativeText(message);
    keepRoomForTheTitle(box);
    if (window) {
        box.setWindowModality(Qt::WindowModal);
    }
    std::vector<QPushButton*> made;
    for (const QString& text : buttons) {
        made.push_back(box.addButton(text, QMessageBox::ActionRole));
    }
    box.setDefaultButton(made.front());
    box.setEscapeButton(made.back());
    box.exec();
    for (std::size_t index = 0; index < made.size(); ++index) {
        if (box.clickedButton() == made[index]) {
            return int(index);
        }
    }
    return int(made.size()) - 1;
}

int Dialogs::ask(const std::string& title, const std::string& message, const std::vector<std::string>& buttons)
{
    QStringList names;
    for (const std::string& button : buttons) {
        names << QString::fromStdString(button);
    }
    return ask(QString::fromStdString(title), QString::fromStdString(message), names, QApplication::activeWindow());
}

std::optional<std::filesystem::path> Dialogs::run(const OpenPanelOptions& options)
{
    if (TestHooks* hooks = TestHooks::active()) {
        return scriptedPath(*hooks, "openPanel", options.prompt, options.message);
    }

    PackageFileDialog dialog(QApplication::activeWindow(), QString::fromStdString(options.message),
                             options.packageExtension);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // A dialog that takes files opens a folder it is given instead of returning it, so where
    // folders may be chosen it takes folders, and lists files only to find one's way.
    if (options.canChooseDirectories) {
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly, !options.canChooseFiles);
    } else {
        dialog.setFileMode(QFileDialog::ExistingFile);
    }
    std::error_code error;
    if (!options.directory.empty() && std::filesystem::is_directory(options.directory, error)) {
        dialog.setDirectory(QString::fromStdString(options.directory.string()));
    }
    dialog.setLabelText(QFileDialog::Accept, QString::fromStdString(options.prompt));
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    if (const std::optional<std::filesystem::path> package = dialog.chosen()) {
        return package;
    }
    if (dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return std::filesystem::path(dialog.selectedFiles().front().toStdString());
}

std::optional<std::filesystem::path> Dialogs::run(const SavePanelOptions& options)
{
    if (TestHooks* hooks = TestHooks::active()) {
        return scriptedPath(*hooks, "savePanel", options.fileName, options.directory.string());
    }

    QFileDialog dialog(QApplication::activeWindow());
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(QString::fromStdString(options.typeName + " (*." + options.extension + ")"));
    dialog.setDefaultSuffix(QString::fromStdString(options.extension));
    std::error_code error;
    if (!options.directory.empty() && std::filesystem::is_directory(options.directory, error)) {
        dialog.setDirectory(QString::fromStdString(options.directory.string()));
    }
    dialog.selectFile(QString::fromStdString(options.fileName));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return std::filesystem::path(dialog.selectedFiles().front().toStdString());
}

} // namespace tavren
