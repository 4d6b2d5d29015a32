// The libFuzzer entry of one target (its name is compiled in as
// VL_FUZZ_TARGET_NAME). Start-up makes what the program has before any file
// is read: a GUI application on the offscreen platform, and services under a
// scratch root with a virtual clock, so nothing touches the real home folder
// or the network.
#include "FuzzTargets.h"

#include "platform/Services.h"
#include "platform/dispatch/VirtualClock.h"

#include <QDir>
#include <QGuiApplication>
#include <QLoggingCategory>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {
const fuzz::Target* target = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int qtArgc = 1;
    static char* qtArgv[] = {(*argv)[0], nullptr};
    static QGuiApplication app(qtArgc, qtArgv);
    // The readers log what they refuse; millions of runs need none of it.
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false\n*.warning=false"));
    const QString root = fuzz::scratchFolder() + QStringLiteral("/home");
    QDir().mkpath(root);
    platform::Services::install(
        platform::Services::makeUnderRoot(root, std::make_shared<platform::VirtualClock>()));
    target = fuzz::findTarget(QStringLiteral(VL_FUZZ_TARGET_NAME));
    if (!target) {
        std::fprintf(stderr, "no fuzz target named %s\n", VL_FUZZ_TARGET_NAME);
        std::exit(2);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    target->run(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    return 0;
}
