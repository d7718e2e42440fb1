/*
 * Paints one named icon in a widget of fixed size; the name is looked up at each paint, so a new
 * symbol needs only a repaint.
 */
#include "ui/kit/SymbolView.h"

#include "ui/kit/Icons.h"

#include <QPainter>

#include <algorithm>

namespace tavren {

SymbolView::SymbolView(std::string name, int side, QColor color, int frameWidth, QWidget* parent)
    : QWidget(parent)
    , name_(std::move(name))
    , side_(side)
    , color_(color)
{
    // The frame can widen the widget but not narrow it: side 16 with frame 24 gives 24x16, and the
    // icon starts at x = 4.
    setFixedSize(std::max(side, frameWidth), side);
}

void SymbolView::setSymbol(std::string name, QColor color)
{
    name_ = std::move(name);
    color_ = color;
    update();
}

void SymbolView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    icons::paint(painter, QRectF((width() - side_) / 2.0, 0, side_, side_), name_, color_);
}

} // namespace tavren
