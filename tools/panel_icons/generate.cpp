// Writes the editor panels' icons into one output folder, then touches a stamp:
// the line glyphs of the tools and of the adjustments table, and the panels'
// fixed pictures. Usage: vl_panel_icons <tables dir> <output dir> <stamp file>
//
// Every icon named in the adjustments table must have a glyph here, so a new
// row cannot ship without its icon.
#include "Glyphs.h"
#include "LayerGlyphs.h"
#include "ImportHelp.h"

#include "generator_support/PngOutput.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImageWriter>
#include <QSet>
#include <QTextStream>

#include <cstdio>

namespace {

// The values of `column` in a tab-separated table with a header row.
QStringList columnValues(const QString& path, const QString& column)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    QStringList values;
    qsizetype index = -1;
    for (QString line : lines) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (line.isEmpty())
            continue;
        const QStringList fields = line.split(u'\t');
        if (index < 0) {
            index = fields.indexOf(column);
            if (index < 0)
                return {};
            continue;
        }
        if (index < fields.size() && !fields.at(index).isEmpty())
            values.append(fields.at(index));
    }
    return values;
}

bool write(const QString& dir, const QString& fileName, const QImage& image)
{
    return generator_support::writePng(image, dir + u'/' + fileName);
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: vl_panel_icons <tables dir> <output dir> <stamp file>\n");
        return 2;
    }
    const QString tables = QString::fromLocal8Bit(argv[1]);
    const QString out = QString::fromLocal8Bit(argv[2]);
    if (!QDir().mkpath(out))
        return 1;

    bool ok = true;
    const QStringList glyphNames = glyphs::glyphNames();
    const QSet<QString> known(glyphNames.begin(), glyphNames.end());
    const QStringList adjustmentTable = columnValues(tables + "/adjustment_types_data.txt", "iconPath");
    if (adjustmentTable.isEmpty()) {
        std::fprintf(stderr, "no icons in adjustment_types_data.txt\n");
        ok = false;
    }
    for (QString name : adjustmentTable) {
        if (name.endsWith(".png"))
            name.chop(4);
        if (!known.contains(name)) {
            std::fprintf(stderr, "no glyph for %s\n", qPrintable(name));
            ok = false;
        }
    }

    for (const QString& name : glyphNames)
        ok = write(out, name + ".png", glyphs::toolIcon(name)) && ok;
    for (const QString& name : glyphs::fixedNames())
        ok = write(out, name, glyphs::fixedPicture(name)) && ok;
    for (const QString& name : glyphs::layerGlyphNames())
        ok = write(out, name, glyphs::layerGlyph(name)) && ok;
    ok = write(out, "importLayersHelp.jpg", import_help::picture()) && ok;
    if (!ok)
        return 1;
    QFile stamp(QString::fromLocal8Bit(argv[3]));
    if (!stamp.open(QIODevice::WriteOnly))
        return 1;
    stamp.write("generated\n");
    return 0;
}
