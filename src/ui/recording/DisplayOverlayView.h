#pragma once
// The veil over one screen while the user picks the display to record: the screen's name,
// its mode and a "Start recording" button that chooses this screen. Without a compositor
// the veil cannot let the screen show through, so it dims a still of the screen instead.

#include <QImage>
#include <QWidget>

namespace tavren {

class PaintedButton;

class DisplayOverlayView final : public QWidget {
    Q_OBJECT

public:
    // `backdrop`: the still of the screen to dim, or none where the screen shows through.
    DisplayOverlayView(QString screenName, QString resolutionText, QImage backdrop = {}, QWidget* parent = nullptr);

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
    QImage backdrop_;
    PaintedButton* start_ = nullptr;
};

} // namespace tavren
