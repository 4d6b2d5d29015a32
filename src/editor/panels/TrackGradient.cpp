#include "editor/panels/TrackGradient.h"

#include <QColor>
#include <QList>

namespace {

// The system colours of the dark interface style.
const QColor kBlue(10, 132, 255);
const QColor kOrange(255, 159, 10);
const QColor kGreen(48, 209, 88);
const QColor kPurple(191, 90, 242);
const QColor kGray(142, 142, 147);

QColor withOpacity(QColor colour, double opacity)
{
    colour.setAlphaF(float(opacity));
    return colour;
}

} // namespace

QLinearGradient trackGradient(const QString& rawName)
{
    QList<QColor> colours;
    if (rawName == QLatin1String("temperature"))
        colours = {kBlue, Qt::white, kOrange};
    else if (rawName == QLatin1String("tint"))
        colours = {kGreen, Qt::white, kPurple};
    else
        colours = {withOpacity(kGray, 0.3), withOpacity(Qt::white, 0.3)};

    QLinearGradient gradient(0, 0.5, 1, 0.5);
    gradient.setCoordinateMode(QGradient::ObjectMode);
    for (qsizetype k = 0; k < colours.size(); ++k)
        gradient.setColorAt(double(k) / double(colours.size() - 1), colours.at(k));
    return gradient;
}
