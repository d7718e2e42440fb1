/*
 * Builds the dialog's four faces once and afterwards only fills, shows and sizes them. A choice on
 * the form goes through changeSettings(), which stores it and refreshes the form and its
 * estimates; phase and progress changes arrive from the session and end in refreshFace(). Buttons
 * hand their work to the session and leave the outcome to its signals: dismissed hides the dialog,
 * finished deletes it. For a GIF, a delayed background sample supplies frame sizes for the
 * estimates. Both the form and the face refresh pass through followWidth(), which animates the
 * width or sets it at once.
 */
#include "ui/editor/export/ExportSheetView.h"

#include "editor/EditorExportProject.h"
#include "editor/EditorViewModel.h"
#include "export/GifSizeSample.h"
#include "platform/MainThread.h"
#include "platform/SavePanel.h"
#include "ui/editor/EditorWindowGeometry.h"
#include "ui/editor/export/ShowInFolder.h"
#include "ui/kit/HoverButton.h"
#include "ui/kit/Icons.h"
#include "ui/kit/SegmentedPicker.h"
#include "ui/kit/Theme.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QEasingCurve>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QProgressBar>
#include <QVBoxLayout>

#include <algorithm>

namespace tavren {
namespace {

QString qt(const std::string& text) { return QString::fromStdString(text); }

// Segments stand in the order of the enum's table. indexOf() and valueAt() count in the same
// table, which is what makes a picker's index and an enum value interchangeable.
template <typename E>
std::vector<SegmentedPicker::Segment> segmentsOf()
{
    std::vector<SegmentedPicker::Segment> segments;
    for (const auto& entry : EnumCases<E>::cases) {
        // The length is passed along because a text given by pointer and size need not end in a
        // zero byte.
        segments.push_back({QString::fromUtf8(entry.text.data(), int(entry.text.size()))});
    }
    return segments;
}

template <typename E>
int indexOf(E value)
{
    const auto& cases = EnumCases<E>::cases;
    for (std::size_t index = 0; index < cases.size(); ++index) {
        if (cases[index].value == value) {
            return int(index);
        }
    }
    // A value missing from the table selects the first segment instead of leaving the picker with
    // an index it does not have.
    return 0;
}

// Turns any index into a listed value: with three cases, -1 gives the first and 7 gives the last.
// The negative is raised to 0 before the cast, which would otherwise make it a huge number and
// pick the last. The table must not be empty, since size() - 1 would wrap around.
template <typename E>
E valueAt(int index)
{
    const auto& cases = EnumCases<E>::cases;
    return cases[std::clamp<std::size_t>(std::size_t(std::max(index, 0)), 0, cases.size() - 1)].value;
}

QLabel* textLabel(const QString& text, const QFont& font, const QColor& color, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setFont(font);
    // The colour goes through the label's own palette, so it applies to this label alone and needs
    // no style sheet.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

QLabel* caption(const QString& text, QWidget* parent)
{
    return textLabel(text, theme::font(11), theme::secondaryText(), parent);
}

QLabel* iconLabel(std::string_view name, int side, const QColor& color, QWidget* parent)
{
    auto* label = new QLabel(parent);
    // The pixmap is drawn for the parent's pixel ratio at this moment, so that it stays sharp on a
    // scaled display; the label's size remains in logical units.
    label->setPixmap(icons::pixmap(name, QSize(side, side), color, parent->devicePixelRatioF()));
    label->setFixedSize(side, side);
    return label;
}

// A column's first line: its symbol and title.
QWidget* columnTitle(std::string_view icon, const QString& title, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(iconLabel(icon, 14, theme::text(), row));
    layout->addWidget(textLabel(title, theme::font(13, QFont::Medium), theme::text(), row));
    layout->addStretch(1);
    return row;
}

// Installs the layout on `owner` and returns it, so a caller can add rows through the result or
// later through owner->layout().
QVBoxLayout* column(QWidget* owner)
{
    auto* layout = new QVBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    return layout;
}

// The sheet's buttons: the primary one filled with the accent colour, the secondary one on
// the control background.
HoverButton* sheetButton(const QString& text, bool primary, int horizontal, int vertical, const QFont& font,
                         QWidget* parent)
{
    auto* button = new HoverButton({}, text, parent);
    ButtonLook look = ButtonLook::pill(primary ? theme::accent() : theme::controlBackground(),
                                       primary ? QColor(Qt::white) : theme::text());
    // Set after pill(), whose own corner radius it replaces.
    look.cornerRadius = 6;
    button->setLook(look);
    button->setFont(font);
    button->setPadding(horizontal, vertical);
    return button;
}

HoverButton* smallButton(const QString& text, bool primary, QWidget* parent)
{
    return sheetButton(text, primary, 16, 6, theme::font(12, QFont::Medium), parent);
}

QVBoxLayout* centredFace(QWidget* face)
{
    auto* layout = new QVBoxLayout(face);
    layout->setContentsMargins(24, 32, 24, 32);
    layout->setSpacing(16);
    layout->setAlignment(Qt::AlignHCenter);
    return layout;
}

// The stretch on both sides keeps the two buttons together in the middle of the face.
QWidget* buttonPair(HoverButton* first, HoverButton* second, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addStretch(1);
    layout->addWidget(first);
    layout->addWidget(second);
    layout->addStretch(1);
    return row;
}

} // namespace

// Members are initialised in the order of their declaration, so services_ has to be declared
// before settings_ and session_, which both read it. The faces must exist before the session's
// signals are connected and before the first refresh, which write into their widgets.
ExportSheetView::ExportSheetView(EditorViewModel& viewModel, ExportSheetServices services, QWidget* window)
    : QDialog(window, Qt::Dialog | Qt::FramelessWindowHint), viewModel_(&viewModel), services_(std::move(services)),
      settings_(ExportSettings::load(*services_.preferences)),
      session_([this] {
          // Works on a copy, so that the sheet's analytics can fill a gap in the export options
          // without changing the stored services. Options that bring their own analytics keep
          // them.
          ExportServiceOptions options = services_.exportOptions;
          if (!options.analytics) {
              options.analytics = services_.analytics;
          }
          return options;
      }())
{
    setWindowTitle(QStringLiteral("Export"));
    setWindowModality(Qt::WindowModal);
    setModal(true);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, theme::windowBackground());
    setPalette(palette);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The layout must not impose its own size on the dialog: fitToWidth() fixes the size, and the
    // animation passes through widths the layout would not choose.
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    form_ = makeForm();
    progressFace_ = makeProgressFace();
    completionFace_ = makeCompletionFace();
    failureFace_ = makeFailureFace();
    // All faces share one layout. A hidden widget takes no room in it, so the dialog is as tall as
    // the face being shown.
    for (QWidget* face : {form_, progressFace_, completionFace_, failureFace_}) {
        layout->addWidget(face);
    }

    widthAnimation_.setDuration(200);
    widthAnimation_.setEasingCurve(QEasingCurve::InOutQuad);
    connect(&widthAnimation_, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { fitToWidth(value.toInt()); });

    connect(&session_, &ExportSession::changed, this, &ExportSheetView::refreshFace);
    connect(&session_, &ExportSession::dismissed, this, [this] {
        // A width animation left running would go on resizing and moving the dialog after it is
        // hidden.
        widthAnimation_.stop();
        hide();
        emit dismissed();
    });
    // The session that sends this signal is a member of the dialog, so the deletion has to wait
    // for the event loop; deleting here would destroy the sender in the middle of its own call.
    connect(&session_, &ExportSession::finished, this, &QObject::deleteLater);
    // The estimates follow the edits that change the output's length, size or sound.
    const auto edited = [this] {
        // The count is part of the GIF sample's key, so an edit makes an earlier sample stale even
        // when size and frame rate stay the same.
        ++edits_;
        refreshEstimates();
    };
    // A sample is measured once the choices and edits have rested a moment.
    gifSampleDelay_.setSingleShot(true);
    gifSampleDelay_.setInterval(300);
    connect(&gifSampleDelay_, &QTimer::timeout, this, &ExportSheetView::startGifSample);
    connect(&viewModel.document(), &ProjectDocument::changed, this, edited);
    connect(&viewModel, &EditorViewModel::projectChanged, this, edited);
    // Received by the session and not by the dialog, because the session decides whether a running
    // export carries on without its project.
    connect(&viewModel, &QObject::destroyed, &session_, &ExportSession::projectGone);

    // The dialog is not visible yet, so these calls size it directly and no animation starts.
    refreshForm();
    refreshFace();
    fitToWidth(exportSheetWidth(face(), settings_.format));
    // It hangs on its window and moves with it.
    if (window) {
        // The filter goes on the top-level window, since `window` may be a widget inside it that
        // does not move when the window does.
        window->window()->installEventFilter(this);
    }
}

// Builds the form's widgets and connects them, leaving the changing texts and selections empty for
// refreshForm(). Both size pickers and the loop and quality controls are made whatever the format
// is; switching it only changes which of them are visible.
QWidget* ExportSheetView::makeForm()
{
    auto* form = new QWidget(this);
    auto* layout = new QVBoxLayout(form);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* top = new QWidget(form);
    auto* topLayout = new QVBoxLayout(top);
    topLayout->setContentsMargins(24, 24, 24, 24);
    topLayout->setSpacing(24);

    // Row 1: format and frame rate.
    auto* row1 = new QHBoxLayout;
    row1->setSpacing(24);
    auto* formatColumn = new QWidget(top);
    column(formatColumn)->addWidget(columnTitle("film", QStringLiteral("Export as"), formatColumn));
    formatPicker_ = new SegmentedPicker(segmentsOf<ExportFormat>(), formatColumn);
    formatColumn->layout()->addWidget(formatPicker_);
    // refreshForm() sets the picker's index again after a choice. Should that signal once more,
    // changeSettings() finds the settings equal and the circle ends there.
    connect(formatPicker_, &SegmentedPicker::selectedIndexChanged, this, [this](int index) {
        changeSettings([index](ExportSettings& s) { s.format = valueAt<ExportFormat>(index); });
    });
    auto* rateColumn = new QWidget(top);
    column(rateColumn)->addWidget(columnTitle("film.stack", QStringLiteral("Frame rate"), rateColumn));
    frameRateButton_ = new HoverButton("chevron.up.chevron.down", QString(), rateColumn);
    ButtonLook rateLook = ButtonLook::pill(theme::controlBackground(), theme::text());
    rateLook.cornerRadius = 8;
    frameRateButton_->setLook(rateLook);
    frameRateButton_->setIconSize(12);
    frameRateButton_->setPadding(16, 10);
    frameRateButton_->setFont(theme::font(13));
    frameRateButton_->setLayoutDirection(Qt::RightToLeft);
    rateColumn->layout()->addWidget(frameRateButton_);
    connect(frameRateButton_, &QAbstractButton::clicked, this, &ExportSheetView::openFrameRateMenu);
    row1->addWidget(formatColumn, 0, Qt::AlignTop);
    row1->addWidget(rateColumn, 0, Qt::AlignTop);
    row1->addStretch(1);
    topLayout->addLayout(row1);

    // Row 2: output size and, for MP4, the quality.
    auto* row2 = new QHBoxLayout;
    row2->setSpacing(32);
    auto* sizeColumn = new QWidget(top);
    QVBoxLayout* sizeLayout = column(sizeColumn);
    sizeLayout->addWidget(columnTitle("rectangle.dashed", QStringLiteral("Output Size"), sizeColumn));
    mp4SizePicker_ = new SegmentedPicker(segmentsOf<MP4OutputSize>(), sizeColumn);
    gifSizePicker_ = new SegmentedPicker(segmentsOf<GIFOutputSize>(), sizeColumn);
    sizeLayout->addWidget(mp4SizePicker_, 0, Qt::AlignLeft);
    sizeLayout->addWidget(gifSizePicker_, 0, Qt::AlignLeft);
    connect(mp4SizePicker_, &SegmentedPicker::selectedIndexChanged, this, [this](int index) {
        changeSettings([index](ExportSettings& s) { s.mp4OutputSize = valueAt<MP4OutputSize>(index); });
    });
    connect(gifSizePicker_, &SegmentedPicker::selectedIndexChanged, this, [this](int index) {
        // Each format has its own size field, so choosing a GIF size leaves the MP4 size as it
        // was.
        changeSettings([index](ExportSettings& s) { s.gifOutputSize = valueAt<GIFOutputSize>(index); });
    });
    pixelLine_ = caption(QString(), sizeColumn);
    sizeLayout->addWidget(pixelLine_);
    loopForever_ = new QCheckBox(QStringLiteral("Loop forever"), sizeColumn);
    loopForever_->setFont(theme::font(13));
    sizeLayout->addWidget(loopForever_);
    connect(loopForever_, &QCheckBox::toggled, this, [this](bool on) {
        changeSettings([on](ExportSettings& s) { s.gifSettings.loopForever = on; });
    });

    qualityColumn_ = new QWidget(top);
    QVBoxLayout* qualityLayout = column(qualityColumn_);
    qualityLayout->addWidget(
        columnTitle("slider.horizontal.3", QStringLiteral("Quality (Compression level)"), qualityColumn_));
    qualityPicker_ = new SegmentedPicker(segmentsOf<MP4Quality>(), qualityColumn_);
    qualityLayout->addWidget(qualityPicker_, 0, Qt::AlignLeft);
    connect(qualityPicker_, &SegmentedPicker::selectedIndexChanged, this, [this](int index) {
        changeSettings([index](ExportSettings& s) { s.mp4Quality = valueAt<MP4Quality>(index); });
    });
    qualityDescription_ = caption(QString(), qualityColumn_);
    qualityDescription_->setWordWrap(true);
    // Three lines always, the longest description's at the form's width, so the form keeps
    // its height as the description changes.
    qualityDescription_->setFixedHeight(3 * QFontMetrics(qualityDescription_->font()).lineSpacing() + 2);
    qualityLayout->addWidget(qualityDescription_);
    QLabel* note = caption(QString::fromUtf8(exportSheetText::qualityNote), qualityColumn_);
    QFont italic = note->font();
    italic.setItalic(true);
    note->setFont(italic);
    qualityLayout->addWidget(note);
    row2->addWidget(sizeColumn, 0, Qt::AlignTop);
    // The stretch factor gives this column the width the size column leaves over, which is where
    // the description wraps.
    row2->addWidget(qualityColumn_, 1, Qt::AlignTop);
    topLayout->addLayout(row2);
    layout->addWidget(top);

    auto* divider = new QFrame(form);
    divider->setFixedHeight(1);
    divider->setAutoFillBackground(true);
    QPalette dividerPalette = divider->palette();
    dividerPalette.setColor(QPalette::Window, theme::separator());
    divider->setPalette(dividerPalette);
    layout->addWidget(divider);

    auto* bottom = new QWidget(form);
    auto* bottomLayout = new QVBoxLayout(bottom);
    bottomLayout->setContentsMargins(24, 24, 24, 24);
    bottomLayout->setSpacing(16);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    auto* exportButton = sheetButton(QString::fromUtf8(exportSheetText::exportButton), true, 20, 8,
                                     theme::font(13, QFont::Medium), bottom);
    exportButton->setIconName("square.and.arrow.up");
    exportButton->setIconSize(14);
    connect(exportButton, &QAbstractButton::clicked, this, &ExportSheetView::chooseDestinationAndExport);
    auto* cancelButton = sheetButton(QString::fromUtf8(exportSheetText::cancel), false, 16, 8,
                                     theme::font(13, QFont::Medium), bottom);
    connect(cancelButton, &QAbstractButton::clicked, this, &ExportSheetView::dismiss);
    buttons->addWidget(exportButton);
    buttons->addWidget(cancelButton);
    buttons->addStretch(1);
    bottomLayout->addLayout(buttons);

    auto* estimates = new QVBoxLayout;
    estimates->setSpacing(4);
    timeLine_ = caption(QString(), bottom);
    sizeLine_ = caption(QString(), bottom);
    estimates->addWidget(timeLine_);
    estimates->addWidget(sizeLine_);
    // Icon and text sit in one widget so that a single setVisible() hides both and frees their
    // row.
    warningRow_ = new QWidget(bottom);
    auto* warningLayout = new QHBoxLayout(warningRow_);
    warningLayout->setContentsMargins(0, 0, 0, 0);
    warningLayout->setSpacing(6);
    warningLayout->addWidget(iconLabel("exclamationmark.triangle.fill", 12, theme::warning(), warningRow_));
    QLabel* warningText = textLabel(QString::fromUtf8(exportSheetText::longGIFWarning), theme::font(11),
                                    theme::warning(), warningRow_);
    warningText->setWordWrap(true);
    warningLayout->addWidget(warningText, 1);
    estimates->addWidget(warningRow_);
    bottomLayout->addLayout(estimates);
    layout->addWidget(bottom);
    return form;
}

QWidget* ExportSheetView::makeProgressFace()
{
    auto* face = new QWidget(this);
    QVBoxLayout* layout = centredFace(face);
    layout->addWidget(textLabel(QString::fromUtf8(exportSheetText::exporting), theme::font(14, QFont::DemiBold),
                                theme::text(), face),
                      0, Qt::AlignHCenter);
    progressBar_ = new QProgressBar(face);
    // A thousand steps move the bar in tenths of a percent: a fraction of 0.4275 sets it to 427,
    // while the label below shows 42%.
    progressBar_->setRange(0, 1000);
    progressBar_->setTextVisible(false);
    progressBar_->setFixedHeight(6);
    layout->addWidget(progressBar_);
    percent_ = textLabel(QString(), theme::font(14, QFont::DemiBold), theme::text(), face);
    layout->addWidget(percent_, 0, Qt::AlignHCenter);
    timeLeft_ = caption(QString(), face);
    layout->addWidget(timeLeft_, 0, Qt::AlignHCenter);
    HoverButton* cancel = smallButton(QString::fromUtf8(exportSheetText::cancel), false, face);
    // This Cancel stops the export through the session, unlike the ones on the form and the
    // failure face, which only dismiss.
    connect(cancel, &QAbstractButton::clicked, this, &ExportSheetView::cancelExport);
    layout->addWidget(cancel, 0, Qt::AlignHCenter);
    return face;
}

QWidget* ExportSheetView::makeCompletionFace()
{
    auto* face = new QWidget(this);
    QVBoxLayout* layout = centredFace(face);
    layout->addWidget(iconLabel("checkmark.circle.fill", 48, theme::success(), face), 0, Qt::AlignHCenter);
    layout->addWidget(textLabel(QString::fromUtf8(exportSheetText::completed), theme::font(14, QFont::DemiBold),
                                theme::text(), face),
                      0, Qt::AlignHCenter);
    // Empty until refreshFace() puts in the name from the phase's URL.
    fileName_ = textLabel(QString(), theme::font(12), theme::secondaryText(), face);
    layout->addWidget(fileName_, 0, Qt::AlignHCenter);
    HoverButton* show = smallButton(QString::fromUtf8(exportSheetText::showInFolder), false, face);
    HoverButton* done = smallButton(QString::fromUtf8(exportSheetText::done), true, face);
    connect(show, &QAbstractButton::clicked, this, &ExportSheetView::showExportedFile);
    connect(done, &QAbstractButton::clicked, this, &ExportSheetView::dismiss);
    layout->addWidget(buttonPair(show, done, face));
    return face;
}

QWidget* ExportSheetView::makeFailureFace()
{
    auto* face = new QWidget(this);
    QVBoxLayout* layout = centredFace(face);
    layout->addWidget(iconLabel("exclamationmark.triangle.fill", 48, theme::warning(), face), 0, Qt::AlignHCenter);
    layout->addWidget(textLabel(QString::fromUtf8(exportSheetText::failed), theme::font(14, QFont::DemiBold),
                                theme::text(), face),
                      0, Qt::AlignHCenter);
    message_ = textLabel(QString(), theme::font(12), theme::secondaryText(), face);
    // Error texts vary in length. Wrapping makes the face's height depend on its width, which
    // fitToWidth() takes into account.
    message_->setWordWrap(true);
    message_->setAlignment(Qt::AlignHCenter);
    layout->addWidget(message_);
    HoverButton* again = smallButton(QString::fromUtf8(exportSheetText::tryAgain), true, face);
    HoverButton* cancel = smallButton(QString::fromUtf8(exportSheetText::cancel), false, face);
    connect(again, &QAbstractButton::clicked, this, &ExportSheetView::tryAgain);
    connect(cancel, &QAbstractButton::clicked, this, &ExportSheetView::dismiss);
    layout->addWidget(buttonPair(again, cancel, face));
    return face;
}

// The one way the form changes its settings: `change` works on a copy, and only a real difference
// is kept, saved and shown. A new control should go through here too, or its choice is neither
// stored nor reflected in the estimates.
void ExportSheetView::changeSettings(const std::function<void(ExportSettings&)>& change)
{
    ExportSettings changed = settings_;
    change(changed);
    // Besides saving a needless write, this stops the signals a control may send when
    // refreshForm() sets it to the value it has just reported.
    if (changed == settings_) {
        return;
    }
    settings_ = changed;
    settings_.save(*services_.preferences);
    refreshForm();
}

// Writes the settings into every control of the form. It runs after each changed setting and once
// during construction, and does not alter the settings itself.
void ExportSheetView::refreshForm()
{
    const bool gif = settings_.format == ExportFormat::gif;
    formatPicker_->setSelectedIndex(indexOf(settings_.format));
    frameRateButton_->setText(qt(exportSheetText::frameRate(settings_.frameRateInEffect())));
    mp4SizePicker_->setSelectedIndex(indexOf(settings_.mp4OutputSize));
    gifSizePicker_->setSelectedIndex(indexOf(settings_.gifOutputSize));
    mp4SizePicker_->setVisible(!gif);
    gifSizePicker_->setVisible(gif);
    loopForever_->setVisible(gif);
    {
        // setChecked() emits toggled when the state changes; blocking it keeps a stored value from
        // being taken for a click.
        const QSignalBlocker quiet(loopForever_);
        loopForever_->setChecked(settings_.gifSettings.loopForever);
    }
    qualityColumn_->setVisible(!gif);
    qualityPicker_->setSelectedIndex(indexOf(settings_.mp4Quality));
    qualityDescription_->setText(qt(exportSheetText::qualityDescription(settings_.mp4Quality)));
    // Comes before the width is followed, because the warning row it shows or hides changes the
    // height to be fitted.
    refreshEstimates();
    // On the other faces the format has no influence on the width, so the size is left to
    // refreshFace().
    if (face() == ExportSheetFace::form) {
        followWidth();
    }
}

// Recomputes the pixel line, both estimates and the warning from the current edits and settings.
// For a GIF it also looks for a sample under the present key and, if there is none, asks for one
// and shows the estimate without it in the meantime.
void ExportSheetView::refreshEstimates()
{
    if (!viewModel_) {
        return;
    }
    // Read afresh each time, so no copy of the project has to be kept in step with the edits.
    const ExportSheetProject project = ExportSheetProject::of(*viewModel_);
    ExportEstimateInput input = exportEstimateInput(settings_, project);
    if (settings_.format == ExportFormat::gif) {
        const GifSampleKey key{settings_.gifOutputSize, settings_.gifFrameRate, edits_};
        // A sample that ended without a result also counts as taken: its empty value goes into the
        // input, and nothing is measured again until a choice or an edit changes the key.
        if (sampledFor_ == key) {
            input.gifFrames = gifFrames_;
        } else if (samplingFor_ != key) {
            // Only a new key restarts the delay, so repeated refreshes for the same choices do not
            // put the sample off. With changes at 0 and 200 ms the timer starts over at 200 and
            // fires at 500.
            samplingFor_ = key;
            gifSampleDelay_.start();
        }
    }
    pixelLine_->setText(qt(exportSheetText::pixelSize(settings_, project.aspectRatio, project.videoSize)));
    timeLine_->setText(qt(exportSheetText::estimatedTime(settings_, input)));
    sizeLine_->setText(qt(exportSheetText::estimatedSize(settings_, input)));
    warningRow_->setVisible(exportSheetText::showsLongGIFWarning(settings_, input));
}

void ExportSheetView::startGifSample()
{
    // The delay leaves time for the view model to go away or the sheet to be dismissed, so both
    // are checked when it ends.
    if (!viewModel_ || !samplingFor_ || session_.isDismissed()) {
        return;
    }
    const GifSampleKey key = *samplingFor_;
    // The project is copied out of the view model here, before the task starts; the background
    // work then uses only values of its own.
    ExportProject project = makeExportProject(*viewModel_);
    ExportSettings settings = settings_;
    // The format may have been switched to MP4 during the delay, but the sample is about GIF
    // frames either way.
    settings.format = ExportFormat::gif;
    // The sheet can be deleted before the task reports, so its callback holds this pointer instead
    // of `this`.
    const QPointer<ExportSheetView> self(this);
    // A sample under way for other choices stops first (between two of its frames).
    gifSample_.reset();
    // The assignment alone would start the new task before letting go of the old one, and the two
    // would run side by side; hence the separate reset above.
    gifSample_ = BackgroundTask<std::optional<GifFrameSizes>>::start(
        [project = std::move(project), settings](std::stop_token stop) {
            return sampleGifFrameSizes(project, settings, stop);
        },
        [self, key](const std::optional<GifFrameSizes>& frames) {
            postTo(self, [key, frames](ExportSheetView& sheet) { sheet.gifSampled(key, frames); });
        });
}

// Takes a sample's result and shows it, or drops it when another sample has been asked for in the
// meantime.
void ExportSheetView::gifSampled(const GifSampleKey& key, const std::optional<GifFrameSizes>& frames)
{
    if (samplingFor_ != key) {
        return; // measured for choices that have changed since
    }
    samplingFor_.reset();
    // Has to be set before refreshEstimates(). With samplingFor_ cleared and no matching
    // sampledFor_, that call would order the same sample again, and so on without end.
    sampledFor_ = key;
    gifFrames_ = frames;
    refreshEstimates();
}

// Fills the texts of all faces from the current phase, then shows the one that fits it. It runs
// for each change of phase or processed frames, so it must stay cheap and must work when nothing
// has changed.
void ExportSheetView::refreshFace()
{
    const ExportProgress& progress = session_.progress();
    const ExportPhase& phase = progress.phase();
    const ExportSheetFace face = session_.face();
    progressBar_->setValue(static_cast<int>(phase.progressFraction() * 1000));
    percent_->setText(qt(exportSheetText::percent(phase)));
    const std::optional<std::string> left = exportSheetText::timeLeft(progress);
    timeLeft_->setText(left ? qt(*left) : QString());
    // Hidden while there is no estimate, so the face does not keep an empty line.
    timeLeft_->setVisible(left.has_value());
    // The URL and the message are read in every phase, not just after completion or failure, so
    // both have to give a value at any time.
    fileName_->setText(qt(phase.url().filename().string()));
    message_->setText(qt(phase.message()));

    form_->setVisible(face == ExportSheetFace::form);
    progressFace_->setVisible(face == ExportSheetFace::progress);
    completionFace_->setVisible(face == ExportSheetFace::completion);
    failureFace_->setVisible(face == ExportSheetFace::failure);
    // Last, because the height depends on which face is visible.
    followWidth();
}

// Brings the dialog to the width its face and format call for. A visible dialog with another width
// is animated from where it stands, so a change in mid-movement turns without a jump; otherwise
// the size is set at once.
void ExportSheetView::followWidth()
{
    const int wanted = exportSheetWidth(face(), settings_.format);
    const bool running = widthAnimation_.state() == QAbstractAnimation::Running;
    // Progress signals keep calling this while the dialog shrinks from 760 to 340. Starting over
    // each time would hold the animation near its beginning.
    if (running && widthAnimation_.endValue().toInt() == wanted) {
        return;
    }
    if (isVisible() && (running || width() != wanted)) {
        widthAnimation_.stop();
        widthAnimation_.setStartValue(width());
        widthAnimation_.setEndValue(wanted);
        widthAnimation_.start();
    } else {
        widthAnimation_.stop();
        // Also reached when the width is already right: the call then refits the height to texts
        // or rows that have changed.
        fitToWidth(wanted);
    }
}

// Gives the dialog a fixed size of `width` and the height its visible face needs there. The
// animation calls it for each intermediate width.
void ExportSheetView::fitToWidth(int width)
{
    QLayout* layout = this->layout();
    // Faces and rows may just have been shown or hidden; activating the layout makes it work out
    // its sizes anew before they are read.
    layout->activate();
    // Wrapped labels grow taller as the dialog narrows, so the plain size hint would only do for a
    // layout without them.
    const int height = layout->hasHeightForWidth() ? layout->heightForWidth(width) : layout->sizeHint().height();
    setFixedSize(width, std::max(height, layout->minimumSize().height()));
    // The position depends on the width: over a window 1000 wide, going from 760 to 340 moves the
    // left edge from 120 to 330 within it, and the sheet stays centred.
    place();
}

// Moves the dialog to its place under the toolbar. It is a window of its own and so is placed in
// screen coordinates, which is also what the parent window's geometry() gives. Without a parent it
// stays where it is.
void ExportSheetView::place()
{
    if (const QWidget* window = parentWidget() ? parentWidget()->window() : nullptr) {
        move(exportSheetPosition(window->geometry(), size(), editorToolbarHeight));
    }
}

bool ExportSheetView::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Move || event->type() == QEvent::Resize) {
        place();
    }
    // The event is only observed; the base class's answer lets it go on to the window.
    return QDialog::eventFilter(watched, event);
}

void ExportSheetView::paintEvent(QPaintEvent* event)
{
    QDialog::paintEvent(event);
    // Without a window frame, a hairline sets the sheet off the editor behind it.
    QPainter painter(this);
    painter.setPen(theme::panelStroke());
    // A one-pixel line lies half on each side of its path. Moving the path in by 0.5, from 0.5 to
    // 339.5 for a width of 340, puts the line on the outermost pixels instead of half outside the
    // dialog.
    painter.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}

void ExportSheetView::openFrameRateMenu()
{
    QMenu menu(this);
    // Lists only the rates offered for the chosen format, so the menu is built anew at each
    // opening.
    for (const ExportFrameRate rate : availableFrameRates(settings_.format)) {
        QAction* action = menu.addAction(qt(exportSheetText::frameRate(rate)));
        connect(action, &QAction::triggered, this, [this, rate] { chooseFrameRate(rate); });
    }
    // exec() returns when the menu has closed, which is why the menu can live on the stack. The
    // point is the button's lower left corner.
    menu.exec(frameRateButton_->mapToGlobal(QPoint(0, frameRateButton_->height())));
}

void ExportSheetView::chooseFrameRate(ExportFrameRate rate)
{
    // Each format keeps a rate of its own, so switching from GIF to MP4 and back brings the
    // earlier choice back.
    changeSettings([rate](ExportSettings& s) {
        (s.format == ExportFormat::gif ? s.gifFrameRate : s.mp4FrameRate) = rate;
    });
}

// Asks for a destination and starts the export there. Nothing is remembered or started when the
// panel is cancelled.
void ExportSheetView::chooseDestinationAndExport()
{
    if (!viewModel_ || face() != ExportSheetFace::form || !services_.savePanel) {
        return;
    }
    // Playback stops before the panel opens, so the preview does not play on behind it.
    viewModel_->pause();
    const bool gif = settings_.format == ExportFormat::gif;
    SavePanelOptions options;
    options.fileName = settings_.fileName(Date::now());
    options.directory = ExportSettings::exportFolder(*services_.preferences);
    options.typeName = gif ? "GIF image" : "MPEG-4 movie";
    options.extension = gif ? "gif" : "mp4";
    const std::optional<std::filesystem::path> chosen = services_.savePanel->run(options);
    // The sheet may have been dismissed or the project closed while the panel was open, so the
    // conditions from before it are checked again.
    if (!chosen || chosen->empty() || session_.isDismissed() || !viewModel_) {
        return;
    }
    // Saved once a file has been chosen, so the next panel opens in the folder used last.
    services_.preferences->set(ExportSettings::exportFolderKey, chosen->parent_path().string());
    // The project is made only now, after the panel, and so carries the edits as they stand when
    // the export begins.
    session_.start(makeExportProject(*viewModel_), settings_, *chosen);
}

void ExportSheetView::cancelExport() { session_.cancel(); }

void ExportSheetView::tryAgain() { session_.tryAgain(); }

void ExportSheetView::showExportedFile()
{
    const ExportPhase& phase = session_.progress().phase();
    // The phase has an exported file to show only once it has completed.
    if (phase.phaseCase() != ExportPhase::Case::completed) {
        return;
    }
    // A function supplied with the services takes the place of the platform's own way of showing
    // the file.
    if (services_.showInFolder) {
        services_.showInFolder(phase.url());
    } else {
        showInFolder(phase.url());
    }
}

void ExportSheetView::dismiss() { session_.dismiss(); }

// QDialog calls this for Escape. The base version is left out on purpose: it would hide the dialog
// even during an export, whereas here the session decides and its dismissed signal does the
// hiding.
void ExportSheetView::reject() { session_.escape(); }

void ExportSheetView::closeEvent(QCloseEvent* event)
{
    // The close is refused in each case. If the session agrees to dismiss, its signal hides the
    // dialog; on the progress face the dialog simply stays.
    event->ignore();
    reject();
}

void ExportSheetView::keyPressEvent(QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Handled before QDialog sees the key, which would otherwise look for a default button to
    // click. Other keys go on to the base class, Escape among them, which comes back through
    // reject().
    if (enter && event->modifiers() == Qt::NoModifier && face() == ExportSheetFace::form) {
        chooseDestinationAndExport();
        return;
    }
    QDialog::keyPressEvent(event);
}

void ExportSheetView::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (viewModel_) {
        // Pausing belongs to the showing and not to the constructor, so it also holds if playback
        // began between the two.
        viewModel_->pause();
    }
}

} // namespace tavren
