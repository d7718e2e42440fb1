#pragma once
// The edit document of one opened project: every edit the user made, as one immutable
// value, and its undo history. An edit makes a new value beside the old one; readers that
// hold the old value keep it whole (the export, a save under way, an undo step), and the
// lists inside are shared between values until one of them is written.
//
// Edits change the shown value only. Committing makes the shown value the newest undo
// step: the value committed before it becomes the step that undo puts back. Undo and redo
// show a committed value again; uncommitted edits are dropped then.
//
// Announcements: every change of the shown value is announced once, by `changed`, with the
// parts that differ; a write that changes nothing announces nothing. The history (what
// undo and redo can do) announces by `historyChanged`. Main thread only.

#include "models/EditorProjectData.h"
#include "models/EditorStateSnapshot.h"

#include <QObject>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tavren {

// The parts of the document a view may draw from, each announced as a whole.
enum class DocumentPart : std::uint8_t {
    look = 1,    // pointer, camera, background, animation and shortcut settings
    slices = 2,  // the slice list
    zoom = 4,    // the zoom settings and zoom frames
    aspect = 8,  // the output's shape
    audio = 16,  // the microphone switch and the preview's playback speed
};

class DocumentParts {
public:
    constexpr DocumentParts() = default;
    constexpr DocumentParts(DocumentPart part) : bits_(static_cast<std::uint8_t>(part)) {} // NOLINT: one part is a set
    constexpr bool has(DocumentPart part) const { return (bits_ & static_cast<std::uint8_t>(part)) != 0; }
    constexpr bool empty() const { return bits_ == 0; }
    // Whether the two sets have a part in common.
    constexpr bool meets(DocumentParts other) const { return (bits_ & other.bits_) != 0; }
    constexpr DocumentParts operator|(DocumentParts other) const { return fromBits(bits_ | other.bits_); }
    constexpr DocumentParts& operator|=(DocumentParts other) { return *this = *this | other; }
    constexpr bool operator==(const DocumentParts&) const = default;

    // The parts in which two values differ. Settings records compare field by field, lists
    // element by element except in the chunks both hold, which are passed over at once.
    static DocumentParts between(const EditorStateSnapshot& a, const EditorStateSnapshot& b);

private:
    static constexpr DocumentParts fromBits(unsigned bits)
    {
        DocumentParts parts;
        parts.bits_ = static_cast<std::uint8_t>(bits);
        return parts;
    }
    std::uint8_t bits_ = 0;
};

constexpr DocumentParts operator|(DocumentPart a, DocumentPart b) { return DocumentParts(a) | b; }

class ProjectDocument final : public QObject {
    Q_OBJECT

public:
    using Value = std::shared_ptr<const EditorStateSnapshot>;

    // Undo steps kept after any commit or load.
    static constexpr std::size_t maxUndoSteps = 100;

    explicit ProjectDocument(QObject* parent = nullptr);

    // The value the editor shows; stays valid until the next change.
    const EditorStateSnapshot& value() const { return *value_; }
    // The same value, to keep beyond the next change.
    const Value& shared() const { return value_; }

    // ---- Edits: each makes a new shown value and announces the parts that differ -------
    // Writes one member of the value, e.g. set(&EditorStateSnapshot::cursorSettings, s).
    template <typename T, typename U>
    DocumentParts set(T EditorStateSnapshot::*member, U&& item)
    {
        if (value_.get()->*member == item) {
            return {};
        }
        return edit([&](EditorStateSnapshot& next) { next.*member = std::forward<U>(item); });
    }
    // Any change of the value at once; announces what it changed.
    DocumentParts edit(const std::function<void(EditorStateSnapshot&)>& change);
    // Shows `value` (a reopened or reset document) without touching the history.
    DocumentParts show(EditorStateSnapshot value);

    // ---- History ------------------------------------------------------------------------
    // Makes the shown value the newest step. Returns false (and keeps the redo steps) when it
    // equals the committed one. Without a committed value (a history read without one), the
    // shown value becomes it and no undo step is made.
    bool commit();
    // Makes the shown value the committed one without an undo step: for what the editor
    // does by itself rather than the user (a document that could not be read, the slice a
    // fresh recording starts with).
    void commitWithoutStep();
    // Starts the history over at the shown value: no undo or redo steps.
    void resetHistory();
    // Each shows a committed value again and returns the parts that changed; none when there
    // is nothing to undo (redo) or nothing was committed.
    std::optional<DocumentParts> undo();
    std::optional<DocumentParts> redo();
    bool canUndo() const { return !undoSteps_.empty() && committed_; }
    bool canRedo() const { return !redoSteps_.empty() && committed_; }
    std::size_t undoStepCount() const { return undoSteps_.size(); }
    std::size_t redoStepCount() const { return redoSteps_.size(); }
    // The value undo and redo start from; none before the history has one.
    const Value& committed() const { return committed_; }

    // ---- Load and save --------------------------------------------------------------------
    // Shows what the stored document holds and takes its history (the newest steps up to the
    // limit); without a stored history, the shown value starts one.
    DocumentParts load(EditorProjectData stored);
    // The document to store: the shown value and as much history as fits in about
    // `historyBytes` (UndoRedoData::newestWithin).
    EditorProjectData stored(std::uint64_t historyBytes) const;

signals:
    void changed(tavren::DocumentParts parts);
    void historyChanged();

private:
    DocumentParts replace(Value next);
    void pushUndo(Value step);

    Value value_;
    Value committed_;
    std::vector<Value> undoSteps_; // oldest first
    std::vector<Value> redoSteps_; // the next redo last
};

} // namespace tavren
