#pragma once
// The borderless floating windows of the recording flow: a frameless tool window that
// stays above other windows, shows on every desktop, is left out of task bars, fades in
// and out over 0.2 s and, unless asked otherwise, moves when its background is dragged.
// Its X window class is the application's, which the screen capture recognises as our
// own and leaves out of recordings.
//
// Levels order our floating windows among themselves (higher stays in front): the
// camera bubble 0, the dimming overlay 1, pickers 2, the control bar and recording
// controls 3, the countdown 4.

#include <QPointer>
#include <QWidget>

#include <optional>

class QPropertyAnimation;

namespace tavren {

class FloatingPanel : public QWidget {
    Q_OBJECT

public:
    enum Level { cameraLevel = 0, dimmingLevel = 1, pickerLevel = 2, controlLevel = 3, countdownLevel = 4 };

    struct Options {
        QSize size{};
        int level = controlLevel;
        bool acceptsFocus = true;         // false: showing it never takes the keyboard focus
        bool clickThrough = false;        // true: pointer input passes to the windows below
        bool movableByBackground = true;
        bool paintsBody = true;           // the dark rounded body; false for a bare surface
        qreal cornerRadius = 12;
    };

    explicit FloatingPanel(const Options& options, QWidget* parent = nullptr);
    ~FloatingPanel() override;

    const Options& options() const { return options_; }

    // Makes `content` fill the panel (the panel takes ownership); replaces earlier content.
    void setContent(QWidget* content);
    QWidget* content() const { return content_; }

    // Shows the panel (at opacity 0 when it was hidden) and animates it to opacity 1.
    void fadeIn();
    // Animates to opacity 0 and then hides the panel, unless a fade-in came meanwhile.
    void fadeOut();
    // Shown and not fading out.
    bool isShownOrShowing() const { return isVisible() && targetOpacity_ > 0; }

signals:
    // The user dragged the panel; `topLeft` is where it now lies (moves by program are silent).
    void userMoved(QPoint topLeft);
    void fadedIn();
    void fadedOut();

protected:
    void setVisible(bool visible) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void animateTo(qreal opacity);
    static void restackAll();

    Options options_;
    QPointer<QWidget> content_;
    QPropertyAnimation* fade_ = nullptr;
    qreal targetOpacity_ = 0;
    std::optional<QPoint> dragOffset_;
};

} // namespace tavren
