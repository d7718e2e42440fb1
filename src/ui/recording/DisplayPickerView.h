#pragma once
// A small panel that lists the displays, marks the chosen one and reports the one the user
// clicks; it changes nothing itself. Its host hands it the list once loaded (until then a
// spinner turns) and removes it on a choice or on the close button.

#include "ui/recording/DisplayPickerModel.h"

#include <QWidget>

#include <functional>
#include <vector>

class QScrollArea;

namespace tavren {

class AppState;
class PaintedButton;

class DisplayPickerView final : public QWidget {
    Q_OBJECT

public:
    static constexpr QSize panelSize{400, 300};

    DisplayPickerView(AppState& state, std::uint32_t mainDisplayID, std::function<void(std::uint32_t)> onSelect,
                      std::function<void()> onCancel, QWidget* parent = nullptr);

    // The loaded list; empty also when loading failed.
    void setDisplays(std::vector<ShareableDisplay> displays);
    const DisplayPickerContent& content() const { return content_; }
    // The row buttons, in list order.
    const std::vector<PaintedButton*>& rowButtons() const { return rows_; }
    PaintedButton* closeButton() const { return close_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    void refresh();

    AppState& state_;
    std::uint32_t mainDisplayID_;
    std::function<void(std::uint32_t)> onSelect_;
    std::optional<std::vector<ShareableDisplay>> displays_;
    DisplayPickerContent content_;
    PaintedButton* close_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    std::vector<PaintedButton*> rows_;
    int spinnerTimer_ = 0;
    int spinnerStep_ = 0;
};

} // namespace tavren
