// Test entry for the journeys: a QApplication set up as the program sets up
// its own, on one offscreen screen of the size VISTALOOM_JOURNEY_SCREEN names
// ("1366x768" when unset). QT_QPA_PLATFORM=xcb keeps the X server's screen
// instead, for looking at a journey under Xvfb.
#include "app/Application.h"

#include <QApplication>
#include <QByteArray>
#include <QTemporaryFile>
#include <QTextStream>

#include <gtest/gtest.h>

#include <cstdio>

int main(int argc, char** argv)
{
    const QByteArray screen = qEnvironmentVariableIsEmpty("VISTALOOM_JOURNEY_SCREEN")
                                  ? QByteArray("1366x768")
                                  : qgetenv("VISTALOOM_JOURNEY_SCREEN");
    const QList<QByteArray> sides = screen.split('x');
    const int width = sides.size() == 2 ? sides[0].toInt() : 0;
    const int height = sides.size() == 2 ? sides[1].toInt() : 0;
    if (width <= 0 || height <= 0) {
        std::fprintf(stderr, "VISTALOOM_JOURNEY_SCREEN must read WIDTHxHEIGHT, not %s\n", screen.constData());
        return 2;
    }
    // The offscreen platform reads its screens from a file; it must outlive
    // the application's start.
    QTemporaryFile configuration;
    if (qgetenv("QT_QPA_PLATFORM") != "xcb") {
        if (!configuration.open())
            return 2;
        QTextStream(&configuration) << QStringLiteral(
                                           R"({"synchronousWindowSystemEvents": false, "windowFrameMargins": false,)"
                                           R"( "screens": [{"name": "Journey", "x": 0, "y": 0, "width": %1,)"
                                           R"( "height": %2, "logicalDpi": 96, "logicalBpi": 96, "dpr": 1}]})")
                                           .arg(width)
                                           .arg(height);
        configuration.flush();
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + configuration.fileName().toLocal8Bit());
    }
    if (qEnvironmentVariableIsEmpty("VISTALOOM_RESOURCES"))
        qputenv("VISTALOOM_RESOURCES", VISTALOOM_TEST_RESOURCE_DIR);
    prepareApplicationEnvironment();
    QApplication app(argc, argv);
    nameApplication();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
