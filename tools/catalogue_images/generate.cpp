// Writes every image that the catalogue tables name, plus the fixed images
// the program loads by name, into one output folder, then touches a stamp.
// Usage: vl_catalogue_images <tables dir> <output dir> <stamp file>
//
// The kind of picture follows from where a name is used: a preset's LUTPath
// is a colour grade, a sky row's imagePath a sky, a water row's
// reflectionNormal a normal map, and so on. A name in an icon column gets a
// generated icon. Every look-up table must have a recipe below, so a new
// preset row cannot silently ship an identity grade.
#include "EditCanvases.h"
#include "Hero.h"
#include "Painters.h"
#include "Portraits.h"
#include "RenderPlaceholder.h"
#include "VideoFxPictures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QImageWriter>
#include <QMap>
#include <QStringList>
#include <QTextStream>

#include <cstdio>
#include <functional>

using namespace painters;

namespace {

using Row = QHash<QString, QString>;

// Reads a tab-separated table into one map per line, keyed by the names in the first non-empty
// line. A file that can't be opened gives an empty list, just like a table with nothing but a
// header.
QList<Row> readTable(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QString text = QString::fromUtf8(file.readAll());
    // A byte-order mark left in place would become part of the first column's name, and lookups of
    // that column would find nothing.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    QList<Row> rows;
    QStringList header;
    for (QString line : text.split(u'\n')) {
        // For files with Windows line ends: otherwise the last header name and the last field of
        // each row would carry a carriage return.
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (line.isEmpty())
            continue;
        const QStringList fields = line.split(u'\t');
        if (header.isEmpty()) {
            header = fields;
            continue;
        }
        Row row;
        // A row may be shorter or longer than the header. Missing fields are simply not in the
        // map, so row.value gives an empty string, which Writer::add ignores; surplus fields are
        // dropped.
        for (qsizetype i = 0; i < header.size() && i < fields.size(); ++i)
            row.insert(header.at(i), fields.at(i));
        rows.append(row);
    }
    return rows;
}

// Looks up the recipe for a look-up table by its file name. `known` must not be null. For an
// unknown name it becomes false and the default grade comes back, so the caller has to check the
// flag rather than the grade.
Grade gradeFor(const QString& lut, bool* known)
{
    *known = true;
    Grade g;
    // Only the last suffix is cut, so "lut_noir.png" is compared as "lut_noir", with case. The
    // empty branch for "original" matters: it marks the untouched grade as known.
    const QString n = QFileInfo(lut).completeBaseName();
    if (n == "original") {
    } else if (n == "lut_portra") {
        // A recipe that sets shadowTone or highlightTone sets toneAmount with it; keep to this
        // when adding one. The comma operators make each line a run of separate assignments.
        g.temperature = 0.3, g.contrast = -0.1, g.saturation = 0.9, g.fade = 0.04;
        g.highlightTone = QColor(255, 220, 190), g.toneAmount = 0.15;
    } else if (n == "lut_kodachrome") {
        g.contrast = 0.35, g.saturation = 1.25, g.temperature = 0.15;
        g.shadowTone = QColor(60, 80, 160), g.toneAmount = 0.2;
    } else if (n == "lut_faded") {
        g.contrast = -0.25, g.saturation = 0.7, g.fade = 0.14;
    } else if (n == "lut_expired") {
        g.tint = 0.5, g.temperature = 0.2, g.fade = 0.1, g.saturation = 0.85;
        g.shadowTone = QColor(80, 160, 140), g.highlightTone = QColor(255, 200, 160), g.toneAmount = 0.3;
    } else if (n == "lut_golden") {
        g.temperature = 0.8, g.exposure = 0.1, g.saturation = 1.1;
        g.highlightTone = QColor(255, 200, 120), g.toneAmount = 0.3;
    } else if (n == "lut_amber") {
        g.temperature = 0.6, g.contrast = 0.1;
        g.highlightTone = QColor(255, 190, 90), g.shadowTone = QColor(120, 80, 40), g.toneAmount = 0.3;
    } else if (n == "lut_desert") {
        g.temperature = 0.5, g.saturation = 0.75, g.contrast = 0.15, g.fade = 0.05;
    } else if (n == "lut_autumn") {
        g.temperature = 0.45, g.tint = 0.15, g.saturation = 1.15, g.contrast = 0.1;
        g.shadowTone = QColor(110, 60, 40), g.toneAmount = 0.2;
    } else if (n == "lut_nordic") {
        g.temperature = -0.45, g.saturation = 0.8, g.contrast = 0.1, g.exposure = 0.08;
    } else if (n == "lut_tealorange") {
        g.contrast = 0.2, g.saturation = 1.1;
        g.shadowTone = QColor(20, 140, 150), g.highlightTone = QColor(255, 170, 90), g.toneAmount = 0.45;
    } else if (n == "lut_moonlight") {
        g.temperature = -0.9, g.exposure = -0.35, g.saturation = 0.6;
        g.shadowTone = QColor(30, 50, 140), g.toneAmount = 0.35;
    } else if (n == "lut_glacier") {
        g.temperature = -0.6, g.exposure = 0.15, g.saturation = 0.7, g.fade = 0.06;
        g.shadowTone = QColor(60, 170, 200), g.toneAmount = 0.25;
    } else if (n == "lut_silver") {
        g.mono = true, g.contrast = 0.15;
    } else if (n == "lut_noir") {
        g.mono = true, g.contrast = 0.7, g.exposure = -0.15;
    } else if (n == "lut_sepia") {
        g.mono = true, g.monoTint = QColor(255, 225, 175), g.fade = 0.06;
    } else if (n == "lut_selenium") {
        g.mono = true, g.monoTint = QColor(230, 215, 250), g.contrast = 0.2;
    } else if (n == "lut_pastel") {
        g.contrast = -0.3, g.saturation = 0.8, g.fade = 0.12, g.exposure = 0.15, g.tint = 0.2;
    } else if (n == "lut_bloom") {
        g.exposure = 0.25, g.contrast = -0.1, g.fade = 0.05;
        g.highlightTone = QColor(255, 230, 240), g.toneAmount = 0.3;
    } else if (n == "lut_lilac") {
        g.tint = 0.7, g.temperature = -0.15, g.fade = 0.06;
        g.highlightTone = QColor(220, 180, 255), g.toneAmount = 0.3;
    } else if (n == "lut_cyber") {
        g.contrast = 0.3, g.saturation = 1.3;
        g.shadowTone = QColor(40, 220, 255), g.highlightTone = QColor(255, 60, 200), g.toneAmount = 0.5;
    } else {
        *known = false;
    }
    return g;
}

// The light of a sky picture, read from its name (the library's categories
// group skies by use, not by light).
QString skyMood(const QString& name)
{
    // The first match wins, so the order settles names with two hints: "Stormy Night" gives
    // "dramatic" because storms are tested before night. A name without any hint counts as day.
    const QString n = name.toLower();
    if (n.contains("dusk") || n.contains("blue hour"))
        return "dusk";
    if (n.contains("sunset") || n.contains("fire"))
        return "sunset";
    if (n.contains("storm") || n.contains("moody") || n.contains("thunder"))
        return "dramatic";
    if (n.contains("night") || n.contains("milky way"))
        return "night";
    return "day";
}

TimeOfDay timeFromSeed(quint32 seed)
{
    static const TimeOfDay order[] = {TimeOfDay::day, TimeOfDay::golden, TimeOfDay::sunset, TimeOfDay::dusk,
                                      TimeOfDay::night};
    return order[seed % 5];
}

class Writer {
public:
    // Collects the pictures by file name and paints none of them until run is called. A function
    // given to add therefore has to own copies of what it uses, because the loop variables of main
    // are gone by then.
    explicit Writer(QString dir) : dir_(std::move(dir)) {}

    // Schedules `name` once; the first request of a name decides its picture.
    void add(const QString& name, std::function<QImage()> make)
    {
        // Empty names are dropped here, so callers can pass optional table columns unchecked. A
        // name with a slash would point into a subfolder of the output and is skipped as well.
        if (name.isEmpty() || name.contains(u'/') || jobs_.contains(name))
            return;
        jobs_.insert(name, std::move(make));
    }

    bool run()
    {
        bool ok = true;
        // QMap walks its keys in sorted order, so files are written in the same order however the
        // table rows are arranged. Each picture is painted and released within one turn, which
        // keeps just one finished picture in memory at a time.
        for (auto it = jobs_.constBegin(); it != jobs_.constEnd(); ++it) {
            QString file = it.key();
            // QImageWriter takes the format from the file name, so a name without a suffix needs
            // one: "cloud" is written as "cloud.png".
            if (QFileInfo(file).suffix().isEmpty())
                file += ".png";
            const QImage image = it.value()();
            QImageWriter writer(dir_ + u'/' + file);
            const QString suffix = QFileInfo(file).suffix().toLower();
            if (suffix == "jpg" || suffix == "jpeg")
                writer.setQuality(90);
            else
                writer.setCompression(9);
            // A failure is reported and remembered but doesn't stop the loop, so one run lists all
            // the files that could not be written.
            if (image.isNull() || !writer.write(image)) {
                std::fprintf(stderr, "cannot write %s: %s\n", qPrintable(file), qPrintable(writer.errorString()));
                ok = false;
            }
        }
        return ok;
    }

private:
    QString dir_;
    QMap<QString, std::function<QImage()>> jobs_;
};

QImage scaledCopy(const QImage& image, int w, int h)
{
    // The scaled picture covers the whole target, and what sticks out is cut off at the right or
    // bottom. A 768 by 1024 portrait becomes 160 by 213 for a 160-pixel square and keeps its top
    // 160 rows, where the head is.
    return image.scaled(w, h, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation).copy(0, 0, w, h);
}

} // namespace

int main(int argc, char** argv)
{
    // Must come before the argument count: Qt takes its own options, such as -platform, out of
    // argc and argv here. The painters that draw text also need it, as fonts require a running
    // QGuiApplication.
    QGuiApplication app(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s <tables dir> <output dir> <stamp file>\n", argv[0]);
        return 2;
    }
    const QString tables = QString::fromLocal8Bit(argv[1]);
    const QString out = QString::fromLocal8Bit(argv[2]);
    if (!QDir().mkpath(out)) {
        std::fprintf(stderr, "cannot create %s\n", qPrintable(out));
        return 1;
    }
    // The fixed images are added before the tables are read. As the first request of a name wins,
    // a table row that uses one of these names can't replace its picture.
    Writer w(out);
    bool ok = true;

    // Fixed images the program loads by name.
    w.add("original.png", [] { return lookUpTable(Grade{}); });
    w.add("blankMask.png", [] {
        QImage m(512, 512, QImage::Format_Grayscale8);
        // A new QImage holds undefined pixels, so the mask has to be filled even though it is
        // plain black.
        m.fill(0);
        return m;
    });
    w.add("blankMask100x100.png", [] {
        QImage m(100, 100, QImage::Format_ARGB32);
        m.fill(Qt::transparent);
        return m;
    });
    w.add("defaultImage.jpg", [] { return landscape(2048, 1365, 20240611, TimeOfDay::golden); });
    w.add("hero1.jpg", [] { return heroPicture(2400, 1000); });
    w.add("filterIcon.jpg", [] { return landscape(240, 240, 7, TimeOfDay::day); });
    w.add("documentIcon.png", [] { return documentIcon(256); });
    w.add("filmGrain4.png", [] { return filmGrain(512, 4); });
    w.add("smoothNormal3.png", [] { return normalMap(512, "smooth", 3); });
    w.add("oceanSurface5.png", [] { return waterSurface(512, "ocean", 5); });
    w.add("spice_none_demo.jpg", [] { return landscape(512, 512, 11, TimeOfDay::day); });
    w.add("video_none.jpg", [] { return landscape(320, 180, 12, TimeOfDay::dusk); });
    w.add("styleTypeIcon1.png", [] { return icon(128, QStringLiteral("styleTypeIcon1.png")); });
    w.add("tap_to_import2.jpg", [] { return importPlaceholder(1024, 1024, false); });
    w.add("tap_to_import2_drop.jpg", [] { return importPlaceholder(1024, 1024, true); });
    // Shown by the remix screen for a picture and by the sound screen for a video.
    w.add("import_video_drop.jpg", [] { return importPlaceholder(1024, 1024, true, QStringLiteral("TAP OR DROP TO IMPORT")); });
    w.add("outpaint1.png", [] { return landscape(1024, 1024, 31, TimeOfDay::day); });
    // The AI edit tools: the mask editor's grid and its transparent snapshot
    // canvas (its 2048-pixel side sets the snapshot's area and scale), the
    // analyze placeholder and the expand arrows.
    w.add("mask_background.png", [] { return edit_canvases::maskBackground(2048, 32); });
    w.add("image_canvas.png", [] { return edit_canvases::transparentCanvas(2048); });
    w.add("rocket_launch.png", [] { return edit_canvases::rocketLaunch(1024); });
    w.add("expand_arrows.png", [] { return edit_canvases::expandArrows(256); });
    w.add("renderPlaceholder2.jpg", [] { return renderPlaceholder(1024, 1024); });

    for (const Row& row : readTable(tables + "/OEPresetTypes.txt")) {
        const QString lut = row.value("LUTPath");
        // gradeFor would report an empty name as unknown and fail the run, so presets without a
        // table are passed over first.
        if (!lut.isEmpty()) {
            bool known = false;
            const Grade grade = gradeFor(lut, &known);
            if (!known) {
                std::fprintf(stderr, "no colour grade for %s\n", qPrintable(lut));
                // The loop goes on, so one run names each unknown table. The flag still makes the
                // program end with 1 and without a stamp.
                ok = false;
            }
            // The grade is captured by value because the function runs later, inside w.run.
            w.add(lut, [grade] { return lookUpTable(grade); });
        }
        const QString grain = row.value("grainPath");
        w.add(grain, [grain] { return filmGrain(512, seedOf(grain)); });
    }

    for (const Row& row : readTable(tables + "/OEElementTypes.txt")) {
        const QString group = row.value("groupType"), name = row.value("name"), image = row.value("imagePath");
        const quint32 seed = seedOf(name);
        std::function<QImage()> make;
        if (group == "SKIES") {
            const QString mood = skyMood(name);
            w.add(image, [=] { return sky(1280, 854, seed, mood); });
            // The icon is painted anew at its own size instead of being scaled down; the shared
            // seed and mood tie it to the large picture, whose proportions differ.
            w.add(row.value("iconPath"), [=] { return sky(160, 120, seed, mood); });
            continue;
        }
        // Overlays are lens flares: tools/flare_textures renders their icons
        // and pictures from the presets themselves.
        if (group == "OVERLAYS")
            continue;
        // Any group other than the four named ones ends up as a water surface. That function
        // copies the whole row, since `row` itself only refers to the loop's current entry.
        if (group == "ELEMENTS")
            make = [=] { return element(512, name, seed); };
        else if (group == "TEXT")
            make = [=] { return textSample(256, name, seed); };
        else
            make = [=] { return waterSurface(256, row.value("reflectionOverlay"), seed); };
        w.add(image, make);
        // Calls `make` a second time and shrinks the result, so the icon shows the same picture as
        // the image. The aspect ratio is kept, which makes 128 the limit for both sides.
        w.add(row.value("iconPath"), [make] { return make().scaled(128, 128, Qt::KeepAspectRatio, Qt::SmoothTransformation); });
        const QString normal = row.value("reflectionNormal"), surface = row.value("reflectionOverlay");
        // Rows that don't use these two columns pass empty names, which add ignores. The seed
        // comes from the file name, so rows that share a file agree on its content.
        w.add(normal, [=] { return normalMap(512, normal, seedOf(normal)); });
        w.add(surface, [=] { return waterSurface(512, surface, seedOf(surface)); });
    }

    for (const Row& row : readTable(tables + "/blur_types_data.txt")) {
        const QString mask = row.value("maskImage");
        // The lower-case copy serves only the tests below; the file keeps the spelling of the
        // table. A name without any of the three words gets the wide radial mask.
        const QString m = mask.toLower();
        if (m.contains("radial"))
            w.add(mask, [] { return radialMask(512, 512, 0.12, 0.48, 0.5, 0.5, 1.0); });
        else if (m.contains("linear"))
            w.add(mask, [] { return linearMask(512, 512, 0.55, 0.08, 0.25); });
        else if (m.contains("portrait"))
            w.add(mask, [] { return radialMask(512, 512, 0.18, 0.42, 0.5, 0.45, 0.75); });
        else
            w.add(mask, [] { return radialMask(512, 512, 0.2, 0.75, 0.5, 0.5, 1.0); });
        // The type's picture is rendered by tools/blur_previews.
    }

    // Capturing by reference is fine here because this helper is called at once. The inner
    // function runs later, so it takes its own copy of the name in `n`.
    const auto iconColumn = [&](const QString& table, const QString& column) {
        for (const Row& row : readTable(tables + u'/' + table))
            w.add(row.value(column), [n = row.value(column)] { return icon(128, n); });
    };
    iconColumn("style_types_data.txt", "iconPath");
    iconColumn("remix_styles.txt", "iconPath");

    const auto pictureColumn = [&](const QString& table, const QString& column, int width, int height) {
        for (const Row& row : readTable(tables + u'/' + table)) {
            const QString name = row.value(column);
            // One seed drives both the scene and its time of day, so the file name alone fixes the
            // picture for a given size.
            const quint32 seed = seedOf(name);
            w.add(name, [=] { return landscape(width, height, seed, timeFromSeed(seed)); });
        }
    };
    pictureColumn("style_types_data.txt", "imagePath", 512, 512);
    // Video presets: the camera's path or the effect's shape over a scene.
    for (const Row& row : readTable(tables + "/video_presets_data.txt"))
        w.add(row.value("iconPath"), [name = row.value("name"), model = row.value("model")] {
            // Name and model come from the row that first uses the icon's file name; a later row
            // with the same iconPath gets that picture too.
            return videoPresetPicture(320, 180, name, model);
        });
    w.add("kestrune_title.png", [] { return kestruneTitle(600, 120); });
    // Demo pictures: category 1 holds portraits (a figure before a backdrop,
    // for the screens that cut a person out; the row ID picks the colours its
    // prompt names), every other row a scene.
    for (const Row& row : readTable(tables + "/inspiration_data.txt")) {
        const QString image = row.value("imagePath"), thumb = row.value("iconPath");
        const quint32 seed = seedOf(image);
        std::function<QImage()> make;
        // The category is compared as text, so "01" would not count as 1. An ID that is not a
        // number becomes look 0, and larger ones wrap: with six looks, ID 8 gives look 2.
        if (row.value("categoryID") == "1")
            make = [=, look = row.value("ID").toInt()] { return portrait(768, 1024, look, seed); };
        else
            make = [=] { return landscape(768, 768, seed, timeFromSeed(seed)); };
        w.add(image, make);
        // The thumbnail paints the full picture again and crops it. This matches the large file
        // because the painters return the same pixels for the same arguments.
        w.add(thumb, [=] { return scaledCopy(make(), 160, 160); });
    }

    // w.run stands first so that it is called even when `ok` is already false; the other way
    // round, an unknown grade would keep all the files from being written.
    ok = w.run() && ok;
    if (!ok)
        return 1;
    // Written last and only after full success, so a failed run leaves an earlier stamp untouched
    // and a build that tracks the stamp will run the step again.
    QFile stamp(QString::fromLocal8Bit(argv[3]));
    if (!stamp.open(QIODevice::WriteOnly))
        return 1;
    stamp.write("generated\n");
    return 0;
}
