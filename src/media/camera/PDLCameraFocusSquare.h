// The small square that marks where the camera focuses: a clear 80 × 80
// point view with a 2-point light-green border of corner radius 4. It lets
// clicks through to the preview beneath it.
#pragma once

#include <QColor>
#include <QWidget>

class PDLCameraFocusSquare : public QWidget {
    Q_OBJECT
public:
    // A square centred on `centre` (in `parent`'s coordinates).
    PDLCameraFocusSquare(const QPointF& centre, QWidget* parent = nullptr);

    static constexpr double borderWidth = 2.0;
    static constexpr double cornerRadius = 4.0;
    // "#dbff7b" at alpha 1.
    static QColor borderColor();

protected:
    void paintEvent(QPaintEvent* event) override;
};
