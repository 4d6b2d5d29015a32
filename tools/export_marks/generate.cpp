// Writes the export HUD's failure mark, "errormark.png": a white cross of
// 30 by 30 points on a transparent ground (one pixel is one point).
// Usage: vl_export_marks <output dir>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QPainter>

#include <cstdio>

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: vl_export_marks <output dir>\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    if (!QDir().mkpath(out))
        return 1;
    QImage image(30, 30, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(Qt::white, 3.0, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(7, 7), QPointF(23, 23));
        painter.drawLine(QPointF(23, 7), QPointF(7, 23));
    }
    QImageWriter writer(out + QStringLiteral("/errormark.png"));
    writer.setCompression(9);
    if (!writer.write(image)) {
        std::fprintf(stderr, "cannot write errormark.png: %s\n", qPrintable(writer.errorString()));
        return 1;
    }
    return 0;
}
