// What the resource generators share: the output folder they are given and
// writing their pictures as small PNG files.
#pragma once

#include <QDir>
#include <QImage>
#include <QImageWriter>
#include <QString>

#include <cstdio>
#include <optional>

namespace generator_support {

// The one argument, the output folder, made when missing; none (after a
// message) when it is missing or cannot be made.
inline std::optional<QString> outputFolder(int argc, char** argv, const char* program)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output dir>\n", program);
        return std::nullopt;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    if (!QDir().mkpath(out)) {
        std::fprintf(stderr, "cannot make %s\n", qPrintable(out));
        return std::nullopt;
    }
    return out;
}

// Writes `image` at `path` with the strongest compression; false, after a
// message, for a null image or a failed write.
inline bool writePng(const QImage& image, const QString& path)
{
    QImageWriter writer(path);
    writer.setCompression(9);
    if (!image.isNull() && writer.write(image))
        return true;
    std::fprintf(stderr, "cannot write %s: %s\n", qPrintable(path),
                 qPrintable(image.isNull() ? QStringLiteral("no picture") : writer.errorString()));
    return false;
}

} // namespace generator_support
