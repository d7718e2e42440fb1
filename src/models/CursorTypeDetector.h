#pragma once
// Recognises which standard cursor the system currently shows: first by hot spot and
// image size, and only when those leave more than one candidate by the image bytes.

#include "models/CursorType.h"
#include "platform/PlatformCursor.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tavren {

class CursorTypeDetector {
public:
    struct Entry {
        CursorType type;
        // None when the cursor theme lacks this cursor; such an entry never matches.
        std::unique_ptr<PlatformCursor> cursor;
        std::optional<std::string> imageData;
    };

    explicit CursorTypeDetector(std::shared_ptr<const SystemCursors> systemCursors);

    // Never fails: a cursor it cannot place is `unknown`. Safe to call from several threads.
    CursorType detect(const PlatformCursor& cursor) const;

    // One entry per shape except `unknown`, in case order. Built on first use, kept for
    // the detector's life: the system cursors' images are read and encoded only once.
    const std::vector<Entry>& systemCursorTable() const;

private:
    std::shared_ptr<const SystemCursors> systemCursors_;
    mutable std::once_flag built_;
    mutable std::vector<Entry> table_;
};

} // namespace tavren
