// Writes the seed corpus of every fuzz target (or of the named ones):
//     vl_fuzz_seeds <folder> [target...]
// makes <folder>/<target>/seed-<n> from the target's own seed makers, which
// use the program's writers. fuzz/run.sh runs it before fuzzing.
#include "FuzzTargets.h"

#include "platform/Services.h"
#include "platform/dispatch/VirtualClock.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <folder> [target...]\n", argv[0]);
        return 2;
    }
    const QString root = fuzz::scratchFolder() + QStringLiteral("/home");
    QDir().mkpath(root);
    platform::Services::install(
        platform::Services::makeUnderRoot(root, std::make_shared<platform::VirtualClock>()));

    QStringList wanted;
    for (int i = 2; i < argc; ++i)
        wanted.append(QString::fromLocal8Bit(argv[i]));
    for (const fuzz::Target& target : fuzz::targets()) {
        const QString name = QString::fromLatin1(target.name);
        if (!wanted.isEmpty() && !wanted.contains(name))
            continue;
        const QString folder = QDir(QString::fromLocal8Bit(argv[1])).filePath(name);
        QDir().mkpath(folder);
        const QList<QByteArray> seeds = target.seeds();
        for (qsizetype i = 0; i < seeds.size(); ++i) {
            QFile file(QDir(folder).filePath(QStringLiteral("seed-%1").arg(i)));
            if (!file.open(QIODevice::WriteOnly) || file.write(seeds[i]) != seeds[i].size()) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(file.fileName()));
                return 1;
            }
        }
        std::printf("%-20s %lld seeds\n", target.name, static_cast<long long>(seeds.size()));
    }
    platform::Services::install(nullptr);
    return 0;
}
