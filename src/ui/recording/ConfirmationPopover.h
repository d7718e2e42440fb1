#pragma once
// The small question asked before a recording is discarded: a title, a line of
// explanation, Cancel and a coloured confirm button. It opens above the button it belongs
// to and closes on a click elsewhere (which counts as Cancel) or on either button.

#include <QWidget>

#include <functional>

namespace tavren {

class PaintedButton;

class ConfirmationPopover final : public QWidget {
    Q_OBJECT

public:
    struct Texts {
        QString title;
        QString message;
        QString confirmLabel;
        QColor confirmColor;
    };

    ConfirmationPopover(const Texts& texts, QWidget* anchor);

    // Shows it with its arrow on the anchor's top edge.
    void popUp();
    QRect confirmGeometry() const;
    QRect cancelGeometry() const;

signals:
    // Emitted after the popover has closed.
    void confirmed();
    void cancelled();

protected:
    void paintEvent(QPaintEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void finish(bool confirm);

    Texts texts_;
    QWidget* anchor_;
    PaintedButton* cancel_ = nullptr;
    PaintedButton* confirm_ = nullptr;
    bool finished_ = false;
};

} // namespace tavren
