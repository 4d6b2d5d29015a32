// Builds named screens over fixtures and saves a picture of each, or shows
// one to try by hand:
//   vl_screenshots --list
//   vl_screenshots --save <folder> [name...]   (every screen when none is named)
//   vl_screenshots --show <name>
// Each screen runs in a process of its own under a fresh temporary root
// (folders, settings, user defaults), so nothing touches the user's own
// projects and no screen sees what another one left in the program's
// shared objects. Saving runs time on
// a virtual clock, so delayed refreshes and animations are caught at the same
// moment on every run; the window mode keeps real time. Under an X server the
// picture is taken from the screen; on the offscreen platform the window
// renders itself.
//
// A screen is shown as a user meets it: the program starts (its main window,
// past the welcome screen, the editor with nothing over it) and the screen
// is presented over the editor, as a form sheet of the screen's size or full
// screen. <name>.png is what the window shows where the screen lies;
// <name>-window.png is the whole window, the dimmed editor around it. A
// screen that is a window of its own is shown and taken as that window.
#include "ScreenRegistry.h"

#include "app/AppWindow.h"
#include "app/Application.h"
#include "app/SceneDelegate.h"
#include "platform/ui/Presenter.h"
#include "settings/WelcomeViewController.h"

#include "platform/Services.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/dispatch/VirtualClock.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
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

QImage takePicture(QWidget& window)
{
    QImage shot;
    // From the screen when the whole window is on it; a window larger than
    // the screen renders itself, so nothing of it is cut off.
    if (QGuiApplication::platformName() == QLatin1String("xcb") && window.windowHandle()
        && window.windowHandle()->screen()->geometry().contains(window.frameGeometry()))
        shot = window.windowHandle()->screen()->grabWindow(window.winId()).toImage();
    if (shot.isNull())
        shot = window.grab().toImage();
    return shot;
}

// The main window's size for a screen of `size` shown as `presentation`:
// room around a sheet, so it keeps its own size.
QSize windowSizeFor(const screenshots::ScreenEntry& entry)
{
    if (entry.presentation == screenshots::Presentation::fullScreen)
        return entry.size;
    return entry.size + QSize(160, 120);
}

// Starts the program and brings it to the editor with nothing presented
// over it; answers its window, or none.
// The window the program opens on this display.
QRect programWindowBounds()
{
    const QScreen* display = QGuiApplication::primaryScreen();
    return initialWindowBounds(display ? display->availableGeometry() : QRect(0, 0, 1600, 1000));
}

AppWindow* openEditor(ApplicationRun& program, const screenshots::ScreenEntry& entry,
                      screenshots::ScreenContext& context)
{
    AppWindow* window = program.scene().window.get();
    if (!window)
        return nullptr;
    window->resize(windowSizeFor(entry));
    window->show();
    settle(50);
    context.advance(0.5);
    // The very first start greets the user; the editor then opens.
    if (auto* welcome = window->findChild<WelcomeViewController*>())
        welcome->onContinue();
    settle(context.virtualTime() ? 50 : 1500);
    context.advance(1.0);
    for (int guard = 0; guard < 8 && platform::ui::Presenter::topmostPresented(window); ++guard) {
        platform::ui::Presenter::dismiss(platform::ui::Presenter::topmostPresented(window), false);
        context.advance(0.2);
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    window->resize(windowSizeFor(entry));
    context.advance(0.2);
    return window;
}

void presentOver(QWidget* window, QWidget* screen, const screenshots::ScreenEntry& entry)
{
    platform::ui::PresentationOptions options;
    options.style = entry.presentation == screenshots::Presentation::fullScreen
                        ? platform::ui::PresentationStyle::fullScreen
                        : platform::ui::PresentationStyle::formSheet;
    options.preferredContentSize = entry.size;
    options.animated = false;
    platform::ui::Presenter::present(screen, window, options);
}

bool savePicture(const QImage& shot, const QString& png)
{
    if (shot.isNull() || !shot.save(png, "PNG")) {
        std::fprintf(stderr, "vl_screenshots: cannot write %s\n", qPrintable(png));
        return false;
    }
    std::printf("%s\n", qPrintable(png));
    return true;
}

int saveScreen(const screenshots::ScreenRegistry& registry, const QString& name, const QDir& folder)
{
    const screenshots::ScreenEntry* entry = registry.find(name);
    if (!entry) {
        std::fprintf(stderr, "vl_screenshots: no screen named %s\n", qPrintable(name));
        return 2;
    }
    QTemporaryDir root;
    auto clock = std::make_shared<platform::VirtualClock>();
    const std::shared_ptr<platform::Services> services = platform::Services::makeUnderRoot(root.path(), clock);
    platform::Services::install(services);
    int status = 0;
    {
        screenshots::ScreenContext context(clock.get());
        const QString png = folder.filePath(name + QStringLiteral(".png"));
        if (entry->presentation == screenshots::Presentation::ownWindow) {
            std::unique_ptr<QWidget> screen = entry->factory(context);
            if (!screen) {
                std::fprintf(stderr, "vl_screenshots: screen %s could not be built\n", qPrintable(name));
                status = 1;
            } else {
                screen->resize(entry->size);
                screen->show();
                settle(100);
                context.advance(entry->settleSeconds);
                settle(100);
                if (!savePicture(takePicture(*screen), png))
                    status = 1;
            }
        } else {
            ApplicationRun program(services, programWindowBounds());
            AppWindow* window = openEditor(program, *entry, context);
            std::unique_ptr<QWidget> built = window ? entry->factory(context) : nullptr;
            if (!window || !built) {
                std::fprintf(stderr, "vl_screenshots: screen %s could not be built\n", qPrintable(name));
                status = 1;
            } else {
                // The presentation owns the screen from here on.
                QPointer<QWidget> screen(built.release());
                presentOver(window, screen, *entry);
                settle(100);
                context.advance(entry->settleSeconds);
                settle(100);
                const QImage whole = takePicture(*window);
                const QRect area = screen ? QRect(screen->mapTo(window, QPoint(0, 0)), screen->size()) : QRect();
                if (area.isEmpty() || !savePicture(whole.copy(area), png)
                    || !savePicture(whole, folder.filePath(name + QStringLiteral("-window.png"))))
                    status = 1;
                if (screen)
                    platform::ui::Presenter::dismiss(screen, false);
                context.advance(0.2);
            }
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    platform::Services::install(nullptr);
    return status;
}

int showScreen(const screenshots::ScreenRegistry& registry, const QString& name)
{
    const screenshots::ScreenEntry* entry = registry.find(name);
    if (!entry) {
        std::fprintf(stderr, "vl_screenshots: no screen named %s\n", qPrintable(name));
        return 2;
    }
    QTemporaryDir root;
    const std::shared_ptr<platform::Services> services =
        platform::Services::makeUnderRoot(root.path(), platform::makeEventLoopDispatch());
    platform::Services::install(services);
    int status = 0;
    {
        screenshots::ScreenContext context(nullptr);
        if (entry->presentation == screenshots::Presentation::ownWindow) {
            std::unique_ptr<QWidget> screen = entry->factory(context);
            if (!screen) {
                std::fprintf(stderr, "vl_screenshots: screen %s could not be built\n", qPrintable(name));
                status = 1;
            } else {
                screen->setWindowTitle(name);
                screen->resize(entry->size);
                screen->show();
                status = QApplication::exec();
            }
        } else {
            ApplicationRun program(services, programWindowBounds());
            AppWindow* window = openEditor(program, *entry, context);
            std::unique_ptr<QWidget> screen = window ? entry->factory(context) : nullptr;
            if (!screen) {
                std::fprintf(stderr, "vl_screenshots: screen %s could not be built\n", qPrintable(name));
                status = 1;
            } else {
                presentOver(window, screen.release(), *entry);
                status = QApplication::exec();
            }
        }
    }
    platform::Services::install(nullptr);
    return status;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("VISTALOOM_RESOURCES") && QDir(QStringLiteral(VL_SCREENSHOTS_RESOURCE_DIR)).exists())
        qputenv("VISTALOOM_RESOURCES", VL_SCREENSHOTS_RESOURCE_DIR);
    // The media backend the program itself chooses at start-up: screens are
    // shown over the running program.
    if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND"))
        qputenv("QT_MEDIA_BACKEND", "ffmpeg");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vistaloom"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Builds screens over fixtures and saves or shows them."));
    parser.addHelpOption();
    const QCommandLineOption listOption(QStringLiteral("list"), QStringLiteral("Print the screen names."));
    const QCommandLineOption saveOption(QStringLiteral("save"),
                                        QStringLiteral("Save <name>.png of the named screens (all when none is named) in <folder>."),
                                        QStringLiteral("folder"));
    const QCommandLineOption showOption(QStringLiteral("show"), QStringLiteral("Show the screen <name> in a window."),
                                        QStringLiteral("name"));
    parser.addOption(listOption);
    parser.addOption(saveOption);
    parser.addOption(showOption);
    parser.addPositionalArgument(QStringLiteral("name"), QStringLiteral("Screens to save."), QStringLiteral("[name...]"));
    parser.process(app);

    screenshots::ScreenRegistry registry;
    screenshots::registerAllScreens(registry);

    if (parser.isSet(listOption)) {
        for (const QString& name : registry.names())
            std::printf("%s\n", qPrintable(name));
        return 0;
    }
    if (parser.isSet(showOption))
        return showScreen(registry, parser.value(showOption));
    if (parser.isSet(saveOption)) {
        const QDir folder(parser.value(saveOption));
        if (!folder.exists() && !QDir().mkpath(folder.path())) {
            std::fprintf(stderr, "vl_screenshots: cannot make %s\n", qPrintable(folder.path()));
            return 1;
        }
        QStringList names = parser.positionalArguments();
        if (names.isEmpty())
            names = registry.names();
        if (names.size() == 1)
            return saveScreen(registry, names.first(), folder);
        // One process per screen.
        int status = 0;
        for (const QString& name : names) {
            QProcess child;
            child.setProcessChannelMode(QProcess::ForwardedChannels);
            child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--save"), folder.path(), name});
            const bool finished = child.waitForFinished(-1);
            const int result = finished && child.exitStatus() == QProcess::NormalExit ? child.exitCode() : 1;
            if (result != 0)
                status = result;
        }
        return status;
    }
    parser.showHelp(2);
}
