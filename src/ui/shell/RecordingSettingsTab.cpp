/*
 * Builds the settings page by turning each row of the recording table into a control and placing
 * it in one section. A control is first set to the model's current value and then connected, so
 * that user changes flow back through the model while the initial setup writes nothing. The
 * controls carry their row's key as object name, which is how they are found again later. The
 * folder row differs: it runs the open panel and then refreshes its path label.
 */
#include "ui/shell/RecordingSettingsTab.h"

#include "ui/kit/HoverButton.h"
#include "ui/kit/SegmentedPicker.h"
#include "ui/kit/Theme.h"
#include "ui/shell/SettingsPieces.h"

#include <QHBoxLayout>
#include <QLabel>

namespace tavren {

RecordingSettingsTab::RecordingSettingsTab(PreferencesStore& preferences, AppState& appState, OpenPanel& openPanel,
                                           std::filesystem::path defaultProjectsFolder, QWidget* parent)
    : QWidget(parent)
    , model_(preferences, appState, std::move(defaultProjectsFolder))
    , openPanel_(openPanel)
{
    SettingsContainer* container = SettingsContainer::fill(this);
    auto* section = new SettingsSection(container);
    // The rows are taken by reference from the static table. The handlers in makeControl keep
    // those references for as long as the page lives, so a copy of the row here would leave them
    // dangling.
    for (const RecordingSettingRow& row : recordingSettingRows()) {
        QWidget* control = makeControl(row);
        // control() finds the widget by this name, so the keys must be unique within the page.
        control->setObjectName(QString::fromStdString(row.key));
        section->addRow(new SettingRow(row.title, row.description, control));
    }
    container->add(section);
}

// Translates the visible title into the row's key and searches all descendants for it, since the
// controls sit inside nested row widgets. An unknown title gives nullptr.
QWidget* RecordingSettingsTab::control(const std::string& title) const
{
    for (const RecordingSettingRow& row : recordingSettingRows()) {
        if (row.title == title) {
            return findChild<QWidget*>(QString::fromStdString(row.key));
        }
    }
    return nullptr;
}

// The control is returned without a parent, and SettingRow takes it over.
QWidget* RecordingSettingsTab::makeControl(const RecordingSettingRow& row)
{
    switch (row.control) {
    case RecordingSettingControl::projectsFolder:
        return makeFolderControl();
    case RecordingSettingControl::picker: {
        std::vector<QString> labels;
        for (const RecordingSettingChoice& choice : row.choices) {
            labels.push_back(QString::fromStdString(choice.label));
        }
        auto* picker = new SettingsPopupPicker(std::move(labels), row.controlWidth);
        // A stored value that matches no choice becomes -1, which leaves the picker blank instead
        // of pointing at a wrong entry.
        picker->setCurrentIndex(model_.chosenIndex(row).value_or(-1));
        connect(picker, &SettingsPopupPicker::activated, this, [this, &row](int index) { model_.choose(row, index); });
        return picker;
    }
    case RecordingSettingControl::segmentedPicker: {
        std::vector<SegmentedPicker::Segment> segments;
        for (const RecordingSettingChoice& choice : row.choices) {
            segments.push_back({QString::fromStdString(choice.label)});
        }
        auto* picker = new SegmentedPicker(std::move(segments));
        picker->setFixedWidth(row.controlWidth);
        picker->setSelectedIndex(model_.chosenIndex(row).value_or(-1));
        // Connected after setSelectedIndex, so that showing the stored value isn't taken for a
        // change and written back.
        connect(picker, &SegmentedPicker::selectedIndexChanged, this,
                [this, &row](int index) { model_.choose(row, index); });
        return picker;
    }
    case RecordingSettingControl::toggle: {
        auto* toggle = new SettingsSwitch;
        toggle->setChecked(model_.isOn(row));
        // QAbstractButton emits clicked for user actions but not for setChecked, so only the
        // user's switching reaches the store.
        connect(toggle, &QAbstractButton::clicked, this, [this, &row](bool on) { model_.setOn(row, on); });
        return toggle;
    }
    }
    return new QWidget;
}

QWidget* RecordingSettingsTab::makeFolderControl()
{
    auto* control = new QWidget;
    auto* row = new QHBoxLayout(control);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(RecordingSettingsModel::folderControlSpacing);
    folderPath_ = new QLabel(control);
    folderPath_->setObjectName("projectsPathText");
    folderPath_->setFont(theme::font(12));
    folderPath_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    folderPath_->setFixedWidth(RecordingSettingsModel::folderTextMaximumWidth);
    setSecondary(folderPath_);
    auto* choose = makeBorderedButton(RecordingSettingsModel::chooseFolderTitle, control);
    choose->setObjectName("chooseProjectsFolder");
    row->addWidget(folderPath_, 0, Qt::AlignVCenter);
    row->addWidget(choose, 0, Qt::AlignVCenter);
    connect(choose, &QAbstractButton::clicked, this, [this] {
        // The path is shown again whatever the outcome; after a cancel the text simply stays the
        // same.
        model_.chooseProjectsFolder(openPanel_);
        showProjectsPath();
    });
    showProjectsPath();
    return control;
}

void RecordingSettingsTab::showProjectsPath()
{
    const QString path = QString::fromStdString(model_.displayedProjectsPath());
    // The path is shortened in the middle so that both its start and the folder name stay
    // readable, and the tooltip has it in full. The label's font and fixed width must be set
    // before this, because the shortening measures with them.
    folderPath_->setText(folderPath_->fontMetrics().elidedText(path, Qt::ElideMiddle, folderPath_->width()));
    folderPath_->setToolTip(path);
}

} // namespace tavren
