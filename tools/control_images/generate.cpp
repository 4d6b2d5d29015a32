// Writes the control widgets' fixed pictures into one output folder:
// "checkmark.png", a white check mark of 12 by 12 points on a transparent
// ground (resources carry no pixel ratio: one pixel is one point).
// Usage: vl_control_images <output dir>
#include "generator_support/PngOutput.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>

namespace {

QImage checkmark()
{
    QImage image(12, 12, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath tick;
    tick.moveTo(2.0, 6.4);
    tick.lineTo(4.8, 9.2);
    tick.lineTo(10.0, 3.0);
    painter.setPen(QPen(Qt::white, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(tick);
    painter.end();
    return image;
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const std::optional<QString> folder = generator_support::outputFolder(argc, argv, "vl_control_images");
    if (!folder)
        return 2;
    const QString& out = *folder;
    if (!generator_support::writePng(checkmark(), out + QStringLiteral("/checkmark.png")))
        return 1;
    return 0;
}
