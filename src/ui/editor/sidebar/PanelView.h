#pragma once
// One panel of the sidebar: the items of panelItems, redrawn from the view model whenever
// a field it shows changes. Widgets whose item stays are kept (a slider keeps its drag
// when other items appear or go); the panel's own view state starts afresh with the view.

#include "ui/editor/sidebar/ItemWidgets.h"

#include <QWidget>

#include <map>
#include <string>
#include <vector>

class QVBoxLayout;

namespace tavren {

class PanelView final : public QWidget {
    Q_OBJECT

public:
    PanelView(SidebarPanel panel, ItemContext context, QWidget* parent);

    SidebarPanel panel() const { return panel_; }
    // Reads the view model again and brings the widgets in line.
    void refresh();
    // The widget of the item named `name` (its title or text); null when not shown.
    ItemWidget* itemWidget(const std::string& name) const;

private:
    SidebarPanel panel_;
    ItemContext context_;
    PanelState state_;
    QVBoxLayout* layout_;
    std::vector<std::pair<std::string, ItemWidget*>> shown_;
};

} // namespace tavren
