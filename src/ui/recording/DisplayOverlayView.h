#pragma once
// The veil over one screen while the user picks the display to record: the screen's name,
// its mode and a "Start recording" button that chooses this screen.

#include <QWidget>

namespace tavren {

class PaintedButton;

class DisplayOverlayView final : public QWidget {
    Q_OBJECT

public:
    DisplayOverlayView(QString screenName, QString resolutionText, QWidget* parent = nullptr);

    // Where the start button lies in an overlay of `size`.
    static QRect startButtonFrame(QSize size);

signals:
    void startRecording();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QString screenName_;
    QString resolutionText_;
    PaintedButton* start_ = nullptr;
};

} // namespace tavren
