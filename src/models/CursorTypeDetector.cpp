/*
 * Builds a table of the system's cursors once and matches a given cursor against it. Hot spot and
 * image size narrow the table to candidates, and image bytes decide only between several of them.
 */
#include "models/CursorTypeDetector.h"

namespace tavren {
namespace {

// Exact comparisons: QPointF and QSizeF compare fuzzily, but recognition needs the very
// same hot spot and size.
bool sameGeometry(const PlatformCursor& a, const PlatformCursor& b)
{
    const QPointF hotA = a.hotSpot(), hotB = b.hotSpot();
    const QSizeF sizeA = a.imageSize(), sizeB = b.imageSize();
    return hotA.x() == hotB.x() && hotA.y() == hotB.y() && sizeA.width() == sizeB.width()
        && sizeA.height() == sizeB.height();
}

} // namespace

CursorTypeDetector::CursorTypeDetector(std::shared_ptr<const SystemCursors> systemCursors)
    : systemCursors_(std::move(systemCursors))
{
}

const std::vector<CursorTypeDetector::Entry>& CursorTypeDetector::systemCursorTable() const
{
    // Concurrent first callers wait here until the table is complete. It is not changed
    // afterwards, so the returned reference and the entry pointers in detect stay valid.
    std::call_once(built_, [this] {
        for (CursorType type : allCases<CursorType>()) {
            // `unknown` maps to "default" just as arrow does; an entry for it would give every
            // arrow a second, identical candidate.
            if (type == CursorType::unknown) {
                continue;
            }
            Entry entry{type, systemCursors_->cursorNamed(systemCursor(type)), std::nullopt};
            if (entry.cursor) {
                entry.imageData = entry.cursor->imageData();
            }
            table_.push_back(std::move(entry));
        }
    });
    return table_;
}

CursorType CursorTypeDetector::detect(const PlatformCursor& cursor) const
{
    std::vector<const Entry*> candidates;
    for (const Entry& entry : systemCursorTable()) {
        if (entry.cursor && sameGeometry(*entry.cursor, cursor)) {
            candidates.push_back(&entry);
        }
    }
    // A single geometric match is accepted without fetching the given cursor's image.
    if (candidates.size() == 1) {
        return candidates.front()->type;
    }
    if (candidates.empty()) {
        return CursorType::unknown;
    }
    const std::optional<std::string> imageData = cursor.imageData();
    if (!imageData) {
        return CursorType::unknown;
    }
    // Candidates keep case order, so among entries with equal bytes the earliest shape wins.
    for (const Entry* entry : candidates) {
        if (entry->imageData && *entry->imageData == *imageData) {
            return entry->type;
        }
    }
    return CursorType::unknown;
}

} // namespace tavren
