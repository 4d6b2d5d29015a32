// What the export tests learn about a written file from outside programs:
// ffprobe's view of its streams and frames, ffmpeg's decoded pixels and
// exiftool's reading of a JPEG's maker notes.
#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

#include <gtest/gtest.h>

namespace export_test {

// Runs `program` and returns its standard output; an empty array (with a test
// failure) when it is missing or fails.
inline QByteArray run(const QString& program, const QStringList& arguments)
{
    const QString path = QStandardPaths::findExecutable(program);
    if (path.isEmpty()) {
        ADD_FAILURE() << qPrintable(program) << " is not installed (scripts/packages.txt lists it)";
        return {};
    }
    QProcess process;
    process.start(path, arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        ADD_FAILURE() << qPrintable(program) << " failed: " << process.readAllStandardError().constData();
        return {};
    }
    return process.readAllStandardOutput();
}

inline QJsonObject probe(const QString& file, const QStringList& extra)
{
    QStringList arguments{QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-of"),
                          QStringLiteral("json")};
    arguments << extra << file;
    return QJsonDocument::fromJson(run(QStringLiteral("ffprobe"), arguments)).object();
}

inline QJsonArray probeStreams(const QString& file)
{
    return probe(file, {QStringLiteral("-show_streams")}).value(QStringLiteral("streams")).toArray();
}

// Presentation times (seconds) of the first video stream's frames, in order.
inline QList<double> framePresentationTimes(const QString& file)
{
    const QJsonArray frames = probe(file, {QStringLiteral("-select_streams"), QStringLiteral("v:0"),
                                           QStringLiteral("-show_entries"), QStringLiteral("frame=pts_time")})
                                  .value(QStringLiteral("frames"))
                                  .toArray();
    QList<double> times;
    for (const QJsonValue& frame : frames)
        times.append(frame.toObject().value(QStringLiteral("pts_time")).toString().toDouble());
    return times;
}

// Every frame of the first video stream as ffmpeg decodes it (honouring the
// stream's colour tags), one picture per coded frame.
inline QList<QImage> decodedFrames(const QString& file, int width, int height)
{
    const QByteArray raw = run(QStringLiteral("ffmpeg"),
                               {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), file,
                                QStringLiteral("-map"), QStringLiteral("0:v:0"), QStringLiteral("-fps_mode"),
                                QStringLiteral("passthrough"), QStringLiteral("-f"), QStringLiteral("rawvideo"),
                                QStringLiteral("-pix_fmt"), QStringLiteral("rgb24"), QStringLiteral("-")});
    const qsizetype frameBytes = qsizetype(width) * height * 3;
    QList<QImage> frames;
    for (qsizetype at = 0; frameBytes > 0 && at + frameBytes <= raw.size(); at += frameBytes) {
        QImage frame(reinterpret_cast<const uchar*>(raw.constData() + at), width, height, width * 3,
                     QImage::Format_RGB888);
        frames.append(frame.copy());
    }
    return frames;
}

inline int colourDistance(QColor a, QColor b)
{
    return qMax(qAbs(a.red() - b.red()), qMax(qAbs(a.green() - b.green()), qAbs(a.blue() - b.blue())));
}

} // namespace export_test
