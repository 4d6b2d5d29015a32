// A view filled with a top-to-bottom gradient of colour stops. The owner sets
// `colors`, then calls updateGradient to show them.
#pragma once

#include <QColor>
#include <QList>
#include <QWidget>

class GradientView : public QWidget {
    Q_OBJECT
public:
    struct Color {
        QColor color;
        double location = 0; // 0…1 along the gradient
    };

    explicit GradientView(QWidget* parent = nullptr);

    QList<Color> colors;
    void updateGradient();

    // What the gradient shows now.
    QList<QColor> layerColors() const { return layerColors_; }
    QList<double> layerLocations() const { return layerLocations_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<QColor> layerColors_;
    QList<double> layerLocations_;
};
