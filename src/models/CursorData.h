#pragma once
// The pointer log of one recording (cursor.json): where the pointer was, which cursor
// shape it showed and when buttons and wheel were used, on the recording's own clock.
// Built once and then only read; the queries may run on any thread.

#include "models/CursorEvent.h"
#include "platform/Date.h"

#include <QPointF>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

namespace tavren {

class CursorData {
public:
    static constexpr std::string_view fileName = "cursor.json";
    static constexpr std::int64_t currentVersion = 2;

    // Where the pointer was at some recording time and which shape it showed.
    struct State {
        QPointF position; // relative to the recorded area
        CursorType cursorType = CursorType::arrow;
    };

    struct ActiveClick {
        CursorEvent event;
        double progress = 0; // 0 at the click, below 1 while it lasts
    };

    CursorData(std::int64_t version, Date recordingStartTime, double recordedAreaOriginX, double recordedAreaOriginY,
               double recordedAreaWidth, double recordedAreaHeight, double displayScaleFactor, std::int64_t frameRate,
               std::vector<CursorEvent> events);

    // Whole-document readers: any breach of the format throws FormatError and yields no log.
    static CursorData fromJson(const Json& document);
    static CursorData parse(std::string_view text);
    // Also throws FileError when the file cannot be read.
    static CursorData read(const std::filesystem::path& file);

    Json toJson() const;
    // One plain write. A value that is not a finite number throws FormatError before any
    // file is touched; a file-system failure throws FileError.
    void write(const std::filesystem::path& file) const;

    std::int64_t version() const { return version_; }
    Date recordingStartTime() const { return recordingStartTime_; }
    double recordedAreaOriginX() const { return recordedAreaOriginX_; }
    double recordedAreaOriginY() const { return recordedAreaOriginY_; }
    double recordedAreaWidth() const { return recordedAreaWidth_; }
    double recordedAreaHeight() const { return recordedAreaHeight_; }
    double displayScaleFactor() const { return displayScaleFactor_; }
    std::int64_t frameRate() const { return frameRate_; }
    // Some of a log's events in time order (those logged at the same time in the order of
    // logging), seen where the log holds them: a long log is kept once, not once more for
    // each order. Valid while the log is.
    class InTime {
    public:
        InTime(const std::vector<CursorEvent>& events, const std::vector<std::uint32_t>& order)
            : events_(&events), order_(&order)
        {
        }

        class Iterator {
        public:
            Iterator(const CursorEvent* events, const std::uint32_t* at) : events_(events), at_(at) {}
            const CursorEvent& operator*() const { return events_[*at_]; }
            Iterator& operator++()
            {
                ++at_;
                return *this;
            }
            bool operator==(const Iterator& other) const { return at_ == other.at_; }

        private:
            const CursorEvent* events_;
            const std::uint32_t* at_;
        };

        std::size_t size() const { return order_->size(); }
        bool empty() const { return order_->empty(); }
        const CursorEvent& operator[](std::size_t i) const { return (*events_)[(*order_)[i]]; }
        const CursorEvent& front() const { return (*this)[0]; }
        Iterator begin() const { return {events_->data(), order_->data()}; }
        Iterator end() const { return {events_->data(), order_->data() + order_->size()}; }
        // The index of the first event later than t (the size when none is).
        std::size_t upperBoundIndex(double t) const;

    private:
        const std::vector<CursorEvent>* events_;
        const std::vector<std::uint32_t>* order_;
    };

    // In the order of logging, not sorted.
    const std::vector<CursorEvent>& events() const { return events_; }
    // Derived from events() and sorted by time; never stored.
    InTime positionEvents() const { return {events_, positionOrder_}; }
    InTime allClickEvents() const { return {events_, clickOrder_}; }

    // Time stamp of the last position event at or before t.
    std::optional<double> lastPositionTime(double t) const;
    // Interpolated between position events, held before the first and after the last;
    // none only when the log has no position events.
    std::optional<State> cursorState(double t) const;
    // Click starts stamped within [from, to], in time order.
    std::vector<CursorEvent> clickEvents(double from, double to) const;
    // Click starts younger than `duration` at t and stamped no later than `limit`.
    std::vector<ActiveClick> activeClicks(double t, double limit, double duration) const;
    // Time stamps of every click start at or before t, in time order.
    std::vector<double> clickTimes(double t) const;

    bool operator==(const CursorData&) const = default;

private:
    std::int64_t version_;
    Date recordingStartTime_;
    double recordedAreaOriginX_;
    double recordedAreaOriginY_;
    double recordedAreaWidth_;
    double recordedAreaHeight_;
    double displayScaleFactor_;
    std::int64_t frameRate_;
    std::vector<CursorEvent> events_;
    // Indices into events_.
    std::vector<std::uint32_t> positionOrder_;
    std::vector<std::uint32_t> clickOrder_;
};

} // namespace tavren
