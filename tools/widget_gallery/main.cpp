// Shows the widget gallery and saves a screenshot of it:
//   vl_widget_gallery --gallery out.png [--regions out.tsv]
// Under an X server (Xvfb) the picture is taken from the screen; on the
// offscreen platform the window renders itself. The regions file lists each
// widget's rectangle in the picture: name, x, y, width, height (tab-separated).
// Time runs on a virtual clock, so the animations are caught at the same moment
// on every run.
#include "WidgetGallery.h"

#include "platform/Services.h"
#include "platform/dispatch/VirtualClock.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTemporaryDir>
#include <QTextStream>
#include <QWindow>

#include <cstdio>
#include <memory>

namespace {

// Lets the window system deliver what it has for up to `ms` milliseconds.
void settle(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("VISTALOOM_RESOURCES") && QDir(QStringLiteral(VL_GALLERY_RESOURCE_DIR)).exists())
        qputenv("VISTALOOM_RESOURCES", VL_GALLERY_RESOURCE_DIR);
    QApplication app(argc, argv);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Shows the control widgets and saves a screenshot."));
    parser.addHelpOption();
    const QCommandLineOption galleryOption(QStringLiteral("gallery"), QStringLiteral("Save the screenshot as <png>."),
                                           QStringLiteral("png"));
    const QCommandLineOption regionsOption(QStringLiteral("regions"),
                                           QStringLiteral("Write each widget's rectangle to <tsv>."), QStringLiteral("tsv"));
    parser.addOption(galleryOption);
    parser.addOption(regionsOption);
    parser.process(app);
    if (!parser.isSet(galleryOption)) {
        std::fprintf(stderr, "vl_widget_gallery: --gallery <png> is required\n");
        return 2;
    }

    // Folders and settings under a throw-away root; time on a virtual clock.
    QTemporaryDir root;
    auto clock = std::make_shared<platform::VirtualClock>();
    platform::Services::install(platform::Services::makeUnderRoot(root.path(), clock));

    int status = 0;
    {
        WidgetGallery gallery;
        gallery.show();
        settle(200);
        // Let the spinner, the sphere and the galaxy run for a moment.
        for (int i = 0; i < 45; ++i) {
            clock->advance(1.0 / 60.0);
            QCoreApplication::processEvents();
        }
        settle(200);

        QImage shot;
        if (QGuiApplication::platformName() == QLatin1String("xcb") && gallery.windowHandle()) {
            shot = gallery.windowHandle()->screen()->grabWindow(gallery.winId()).toImage();
        }
        if (shot.isNull())
            shot = gallery.grab().toImage();
        const QString png = parser.value(galleryOption);
        if (!shot.save(png, "PNG")) {
            std::fprintf(stderr, "vl_widget_gallery: cannot write %s\n", qPrintable(png));
            status = 1;
        }

        if (status == 0 && parser.isSet(regionsOption)) {
            QFile file(parser.value(regionsOption));
            if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
                std::fprintf(stderr, "vl_widget_gallery: cannot write %s\n", qPrintable(file.fileName()));
                status = 1;
            } else {
                QTextStream out(&file);
                // The picture may be taken at a device pixel ratio above 1.
                const double scale = double(shot.width()) / gallery.width();
                for (const WidgetGallery::Piece& piece : gallery.pieces()) {
                    const QRect r = gallery.pieceRect(piece);
                    out << piece.name << '\t' << int(r.x() * scale) << '\t' << int(r.y() * scale) << '\t'
                        << int(r.width() * scale) << '\t' << int(r.height() * scale) << '\n';
                }
            }
        }
    }
    platform::Services::install(nullptr);
    return status;
}
