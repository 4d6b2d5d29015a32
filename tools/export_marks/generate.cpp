// Writes the export HUD's failure mark, "errormark.png": a white cross of
// 30 by 30 points on a transparent ground (one pixel is one point).
// Usage: vl_export_marks <output dir>
#include "generator_support/PngOutput.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QPainter>

#include <cstdio>

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const std::optional<QString> folder = generator_support::outputFolder(argc, argv, "vl_export_marks");
    if (!folder)
        return 2;
    const QString& out = *folder;
    QImage image(30, 30, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(Qt::white, 3.0, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(7, 7), QPointF(23, 23));
        painter.drawLine(QPointF(23, 7), QPointF(7, 23));
    }
    if (!generator_support::writePng(image, out + QStringLiteral("/errormark.png")))
        return 1;
    return 0;
}
