// View backed by a vertical gradient.
#include "widgets/feedback/helpers/GradientView.h"

#include <QLinearGradient>
#include <QPainter>

GradientView::GradientView(QWidget* parent)
    : QWidget(parent)
{
}

void GradientView::updateGradient()
{
    // The two lists are filled together and keep equal lengths, because paintEvent reads them by
    // one index.
    layerColors_.clear();
    layerLocations_.clear();
    for (const Color& stop : colors) {
        layerColors_.append(stop.color);
        layerLocations_.append(stop.location);
    }
    update();
}

void GradientView::paintEvent(QPaintEvent*)
{
    // With no stops Qt would paint its default black to white gradient.
    if (layerColors_.isEmpty())
        return;
    QLinearGradient gradient(QPointF(0, 0), QPointF(0, height()));
    // Qt ignores stops outside 0 to 1, so a location of 1.2 is drawn at 1.
    for (int i = 0; i < layerColors_.size(); ++i)
        gradient.setColorAt(std::clamp(layerLocations_[i], 0.0, 1.0), layerColors_[i]);
    QPainter painter(this);
    painter.fillRect(rect(), gradient);
}
