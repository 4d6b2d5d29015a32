// Renders the icon and picture of every overlay row of the element
// catalogue from its lens-flare preset: the real element built offscreen on
// a dark frame, with its light in the upper left so the pieces spread along
// the diagonal. Usage:
//   vl_flare_icons <element table> <flare table> <resource dir> <output dir> <stamp file>
// The flare's random copies are seeded by the preset name, so the same
// inputs always give the same pictures.
#include "canvas/element/ElementView.h"
#include "canvas/flare/FlareImageView.h"
#include "canvas/flare/FlarePresetBuilder.h"
#include "canvas/flare/FlarePresetTable.h"
#include "canvas/flare/FlareRandom.h"
#include "canvas/view/CanvasImageView.h"
#include "canvas/view/CanvasView.h"
#include "model/OEElementProperties.h"
#include "platform/Services.h"
#include "platform/dispatch/VirtualClock.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGraphicsScene>
#include <QImageWriter>
#include <QPainter>
#include <QRadialGradient>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr int kPicture = 512; // the picture's side; the icon is a quarter of it
constexpr int kIcon = 128;

struct OverlayRow {
    QString name, icon, picture;
};

// The overlay rows (group 2) of the tab-separated element table.
QList<OverlayRow> overlayRows(const QString& path, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1").arg(path);
        return {};
    }
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    if (lines.isEmpty())
        return {};
    const QStringList header = lines.first().trimmed().split(u'\t');
    const qsizetype name = header.indexOf("name"), group = header.indexOf("groupID"), icon = header.indexOf("iconPath"),
                    picture = header.indexOf("imagePath");
    if (name < 0 || group < 0 || icon < 0 || picture < 0) {
        *error = QStringLiteral("%1 lacks a column it needs").arg(path);
        return {};
    }
    QList<OverlayRow> rows;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QStringList cells = lines[i].split(u'\t');
        if (cells.size() < header.size() || cells[group].trimmed() != QLatin1String("2"))
            continue;
        rows.append({cells[name].trimmed(), cells[icon].trimmed(), cells[picture].trimmed()});
    }
    return rows;
}

// A dark, slightly blue night frame with a faint glow low down, so the
// flare's screen-blended light reads as light.
QImage darkFrame()
{
    QImage frame(kPicture, kPicture, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&frame);
    QLinearGradient sky(0, 0, 0, kPicture);
    sky.setColorAt(0, QColor(8, 10, 18));
    sky.setColorAt(1, QColor(26, 24, 34));
    p.fillRect(frame.rect(), sky);
    QRadialGradient glow(QPointF(kPicture * 0.5, kPicture * 1.1), kPicture * 0.8);
    glow.setColorAt(0, QColor(40, 30, 40, 160));
    glow.setColorAt(1, QColor(0, 0, 0, 0));
    p.fillRect(frame.rect(), glow);
    return frame;
}

QImage render(const FlarePresetTable& table, const QString& name, bool* built)
{
    QGraphicsScene scene;
    CanvasView canvas(QRectF(0, 0, kPicture, kPicture));
    scene.addItem(&canvas);
    auto* frame = new CanvasImageView(darkFrame());
    canvas.addSubview(frame);

    // Placed as the editor places a flare: the canvas's frame of reference,
    // the build, then the light moved to its point and every piece laid out.
    auto* flare = new ElementView(0);
    canvas.addSubview(flare);
    flare->setCenter(QPointF(kPicture * 0.5, kPicture * 0.5));
    flare->parentSize = QSizeF(kPicture * 2, kPicture * 2);
    flare->parentCenter = QPointF(kPicture, kPicture);
    FlareRandom random(FlareRandom::seedOf(name));
    *built = flares::buildFlarePreset(*flare, name, random, table);
    flare->centerElement(QPointF(kPicture * 0.34, kPicture * 0.36));
    flare->applyBlendMode(1);
    flare->ep->opacity = 1;
    flare->ep->brightness = 0.35f;
    flare->applyFlareOpacity();
    flare->setShowEditingHandlers(false);
    return canvas.snapshotImage(1.0, canvas.bounds()).convertToFormat(QImage::Format_RGB32);
}

bool write(const QImage& image, const QString& path)
{
    QImageWriter writer(path);
    if (path.endsWith(QLatin1String(".jpg")))
        writer.setQuality(90);
    if (!writer.write(image)) {
        std::fprintf(stderr, "cannot write %s: %s\n", qPrintable(path), qPrintable(writer.errorString()));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc != 6) {
        std::fprintf(stderr, "usage: vl_flare_icons <element table> <flare table> <resource dir> <output dir> <stamp>\n");
        return 2;
    }
    const QString elementTable = QString::fromLocal8Bit(argv[1]), flareTable = QString::fromLocal8Bit(argv[2]);
    const QString out = QString::fromLocal8Bit(argv[4]);
    qputenv("VISTALOOM_RESOURCES", argv[3]);
    // Nothing of the user's is touched: every folder lives in a scratch root.
    QTemporaryDir scratch;
    platform::Services::install(
        platform::Services::makeUnderRoot(scratch.path(), std::make_shared<platform::VirtualClock>()));

    QFile json(flareTable);
    if (!json.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(flareTable));
        return 1;
    }
    QString error;
    const auto table = FlarePresetTable::parse(json.readAll(), &error);
    if (!table) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    const QList<OverlayRow> rows = overlayRows(elementTable, &error);
    if (!error.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    if (!QDir().mkpath(out))
        return 1;
    bool ok = true;
    for (const OverlayRow& row : rows) {
        bool built = false;
        const QImage picture = render(*table, row.name, &built);
        if (!built) {
            std::fprintf(stderr, "overlay row \"%s\" names no lens-flare preset\n", qPrintable(row.name));
            ok = false;
            continue;
        }
        ok = write(picture, out + u'/' + row.picture) && ok;
        ok = write(picture.scaled(kIcon, kIcon, Qt::KeepAspectRatio, Qt::SmoothTransformation), out + u'/' + row.icon)
            && ok;
    }
    if (!ok)
        return 1;
    QFile stamp(QString::fromLocal8Bit(argv[5]));
    if (!stamp.open(QIODevice::WriteOnly))
        return 1;
    stamp.write("generated\n");
    return 0;
}
