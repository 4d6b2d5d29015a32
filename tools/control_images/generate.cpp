// Writes the control widgets' fixed pictures into one output folder:
// "checkmark.png", a white check mark of 12 by 12 points on a transparent
// ground (resources carry no pixel ratio: one pixel is one point).
// Usage: vl_control_images <output dir>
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
    if (argc != 2) {
        std::fprintf(stderr, "usage: vl_control_images <output dir>\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    if (!QDir().mkpath(out))
        return 1;
    QImageWriter writer(out + QStringLiteral("/checkmark.png"));
    writer.setCompression(9);
    if (!writer.write(checkmark())) {
        std::fprintf(stderr, "cannot write checkmark.png: %s\n", qPrintable(writer.errorString()));
        return 1;
    }
    return 0;
}
