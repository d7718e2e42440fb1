#include "editor/ProjectDocument.h"

#include <algorithm>
#include <iterator>
#include <string_view>
#include <tuple>
#include <utility>

namespace tavren {
namespace {

// Which part a member of the value belongs to, by its stored name. Every settings record
// not named here is part of the look: a new one is announced without a change here.
DocumentPart partOf(std::string_view key)
{
    if (key == "videoSegments") {
        return DocumentPart::slices;
    }
    if (key == "zoomSettings" || key == "zoomKeyframes") {
        return DocumentPart::zoom;
    }
    if (key == "outputAspectRatio") {
        return DocumentPart::aspect;
    }
    if (key == "isMicrophoneMuted" || key == "playbackRate") {
        return DocumentPart::audio;
    }
    return DocumentPart::look;
}

// The preview speeds the editor offers run from 1x to 8x. Any other number in a stored
// document (a damaged or foreign one) plays at 1x rather than reaching the players, where
// a speed near zero would make them crawl and one far above would make them race.
EditorStateSnapshot withOfferedRate(EditorStateSnapshot value)
{
    if (!(value.playbackRate >= 1.0F && value.playbackRate <= 8.0F)) {
        value.playbackRate = 1.0F;
    }
    return value;
}

ProjectDocument::Value offered(const EditorStateSnapshot& value)
{
    return std::make_shared<const EditorStateSnapshot>(withOfferedRate(value));
}

std::vector<ProjectDocument::Value> offeredSteps(const std::vector<EditorStateSnapshot>& steps)
{
    const std::size_t kept = std::min(steps.size(), ProjectDocument::maxUndoSteps);
    std::vector<ProjectDocument::Value> values;
    values.reserve(kept);
    std::transform(steps.end() - static_cast<std::ptrdiff_t>(kept), steps.end(), std::back_inserter(values), offered);
    return values;
}

std::vector<EditorStateSnapshot> plainSteps(const std::vector<ProjectDocument::Value>& steps)
{
    std::vector<EditorStateSnapshot> values;
    values.reserve(steps.size());
    for (const ProjectDocument::Value& step : steps) {
        values.push_back(*step); // the lists are shared, not copied
    }
    return values;
}

} // namespace

DocumentParts DocumentParts::between(const EditorStateSnapshot& a, const EditorStateSnapshot& b)
{
    DocumentParts parts;
    std::apply(
        [&](const auto&... field) {
            ((a.*(field.member) == b.*(field.member) ? void() : void(parts |= partOf(field.key))), ...);
        },
        EditorStateSnapshot::fields());
    return parts;
}

ProjectDocument::ProjectDocument(QObject* parent)
    : QObject(parent), value_(std::make_shared<const EditorStateSnapshot>())
{
}

DocumentParts ProjectDocument::edit(const std::function<void(EditorStateSnapshot&)>& change)
{
    auto next = std::make_shared<EditorStateSnapshot>(*value_);
    change(*next);
    return replace(std::move(next));
}

DocumentParts ProjectDocument::show(EditorStateSnapshot value)
{
    return replace(std::make_shared<const EditorStateSnapshot>(std::move(value)));
}

DocumentParts ProjectDocument::replace(Value next)
{
    const DocumentParts parts = DocumentParts::between(*value_, *next);
    if (parts.empty()) {
        return parts; // the shown value stays, and whoever shares its lists keeps sharing them
    }
    value_ = std::move(next);
    emit changed(parts);
    return parts;
}

bool ProjectDocument::commit()
{
    if (committed_ && (committed_ == value_ || *committed_ == *value_)) {
        return false;
    }
    if (committed_) {
        pushUndo(std::exchange(committed_, value_));
        redoSteps_.clear();
    }
    committed_ = value_;
    emit historyChanged();
    return true;
}

void ProjectDocument::commitWithoutStep()
{
    committed_ = value_;
    emit historyChanged();
}

void ProjectDocument::resetHistory()
{
    committed_ = value_;
    undoSteps_.clear();
    redoSteps_.clear();
    emit historyChanged();
}

std::optional<DocumentParts> ProjectDocument::undo()
{
    if (!canUndo()) {
        return std::nullopt;
    }
    redoSteps_.push_back(committed_);
    committed_ = std::move(undoSteps_.back());
    undoSteps_.pop_back();
    emit historyChanged();
    return replace(committed_);
}

std::optional<DocumentParts> ProjectDocument::redo()
{
    if (!canRedo()) {
        return std::nullopt;
    }
    pushUndo(std::exchange(committed_, std::move(redoSteps_.back())));
    redoSteps_.pop_back();
    emit historyChanged();
    return replace(committed_);
}

void ProjectDocument::pushUndo(Value step)
{
    undoSteps_.push_back(std::move(step));
    if (undoSteps_.size() > maxUndoSteps) {
        undoSteps_.erase(undoSteps_.begin(), undoSteps_.end() - static_cast<std::ptrdiff_t>(maxUndoSteps));
    }
}

DocumentParts ProjectDocument::load(EditorProjectData stored)
{
    const DocumentParts parts = replace(offered(stored)); // the edits alone, without the history
    if (stored.undoRedoData) {
        undoSteps_ = offeredSteps(stored.undoRedoData->undoStack);
        redoSteps_ = offeredSteps(stored.undoRedoData->redoStack);
        const std::optional<EditorStateSnapshot>& current = stored.undoRedoData->currentState;
        committed_ = current ? offered(*current) : nullptr;
        emit historyChanged();
    } else {
        resetHistory();
    }
    return parts;
}

EditorProjectData ProjectDocument::stored(std::uint64_t historyBytes) const
{
    EditorProjectData document;
    static_cast<EditorStateSnapshot&>(document) = *value_;
    UndoRedoData history{plainSteps(undoSteps_), plainSteps(redoSteps_),
                         committed_ ? std::optional(*committed_) : std::nullopt};
    document.undoRedoData = history.newestWithin(historyBytes);
    return document;
}

} // namespace tavren
