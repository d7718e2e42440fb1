#include "ui/editor/sidebar/PanelView.h"

#include <QVBoxLayout>

namespace tavren {

namespace {

// A name for each item that stays the same while the item stays: its kind, its title or
// text, and the count of earlier items of that name (the dividers). Rows of tiles without a
// title are told apart by their look, so the wallpapers never stand in for the presets.
std::vector<std::string> itemKeys(const std::vector<PanelItem>& items)
{
    std::map<std::string, int> seen;
    std::vector<std::string> keys;
    for (const PanelItem& item : items) {
        std::string kind = std::to_string(item.element.index());
        if (const auto* row = std::get_if<ChoiceRow>(&item.element)) {
            kind += "." + std::to_string(static_cast<int>(row->look));
        }
        const std::string name = kind + ":" + itemName(item);
        keys.push_back(name + "#" + std::to_string(seen[name]++));
    }
    return keys;
}

} // namespace

PanelView::PanelView(SidebarPanel panel, ItemContext context, QWidget* parent)
    : QWidget(parent), panel_(panel), context_(std::move(context))
{
    setObjectName("Panel");
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    context_.toggleAdvanced = [this] {
        state_.showAdvanced = !state_.showAdvanced;
        refresh();
    };
    refresh();
}

void PanelView::refresh()
{
    const std::vector<PanelItem> items = panelItems(panel_, context_.editing->model(), state_);
    const std::vector<std::string> keys = itemKeys(items);
    std::map<std::string, ItemWidget*> previous;
    for (const auto& [key, widget] : shown_) {
        previous[key] = widget;
    }
    std::vector<std::string> oldKeys;
    for (const auto& entry : shown_) {
        oldKeys.push_back(entry.first);
    }
    const void* writer = context_.editing->writer();
    if (oldKeys == keys) {
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (shown_[i].second != writer) {
                shown_[i].second->show(items[i]);
            }
        }
        return;
    }
    // Lay out anew, keeping the widgets of items that remain.
    while (QLayoutItem* entry = layout_->takeAt(0)) {
        delete entry;
    }
    std::vector<std::pair<std::string, ItemWidget*>> next;
    for (std::size_t i = 0; i < items.size(); ++i) {
        ItemWidget* widget = nullptr;
        if (const auto found = previous.find(keys[i]); found != previous.end()) {
            widget = found->second;
            previous.erase(found);
            if (widget != writer) {
                widget->show(items[i]);
            }
        } else {
            widget = makeItemWidget(items[i], context_, this);
        }
        if (i > 0) {
            layout_->addSpacing(items[i].gapAbove);
        }
        auto* row = new QHBoxLayout;
        row->setContentsMargins(items[i].indent, 0, 0, 0);
        row->addWidget(widget);
        layout_->addLayout(row);
        widget->QWidget::show();
        next.emplace_back(keys[i], widget);
    }
    layout_->addStretch(1);
    for (auto& [key, widget] : previous) {
        widget->hide();
        widget->deleteLater();
    }
    shown_ = std::move(next);
}

ItemWidget* PanelView::itemWidget(const std::string& name) const
{
    for (const auto& [key, widget] : shown_) {
        const auto colon = key.find(':');
        const auto hash = key.rfind('#');
        if (key.substr(colon + 1, hash - colon - 1) == name) {
            return widget;
        }
    }
    return nullptr;
}

} // namespace tavren
