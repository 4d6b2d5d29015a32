#include "journeys/Journey.h"

#include "app/AppWindow.h"
#include "app/Application.h"
#include "app/SceneDelegate.h"
#include "canvas/view/CanvasImageView.h"
#include "editor/MainViewController.h"
#include "editor/drop/DragSupport.h"
#include "platform/Services.h"
#include "support/SharedStores.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAccessible>
#include <QApplication>
#include <QDrag>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <QWindow>

#include <cmath>

namespace journey {

namespace {

// What a widget shows a user, as the labels a journey looks for.
QStringList shownLabels(const QWidget* widget)
{
    QStringList labels;
    // A button's "&" marks its shortcut letter ("&&" is one "&").
    if (auto* button = qobject_cast<const QAbstractButton*>(widget))
        labels << button->text().replace(QStringLiteral("&&"), QStringLiteral("\x01")).remove(QLatin1Char('&'))
                      .replace(QLatin1Char('\x01'), QLatin1Char('&'));
    if (auto* label = qobject_cast<const QLabel*>(widget))
        labels << label->text();
    labels << widget->accessibleName() << widget->toolTip();
    for (QString& text : labels)
        text = text.trimmed();
    labels.removeAll(QString());
    return labels;
}

// A caption drawn beside a control stands for it (a tool icon's caption is
// a sibling label); the journey then clicks the label itself.
bool showsLabel(const QWidget* widget, const QString& label)
{
    return shownLabels(widget).contains(label);
}

QWindow* platformWindow(const QWidget* widget)
{
    QWidget* top = widget->window();
    return top ? top->windowHandle() : nullptr;
}

} // namespace

void JourneyTest::SetUp()
{
    const QScreen* display = QGuiApplication::primaryScreen();
    ASSERT_NE(display, nullptr);
    program_ = std::make_unique<ApplicationRun>(env.sharedServices(), initialWindowBounds(display->availableGeometry()));
    ASSERT_NE(program_->scene().window.get(), nullptr) << "the program opened no window";
    settle();
    ASSERT_TRUE(window().isVisible()) << "the program's window is not on screen";
}

void JourneyTest::TearDown()
{
    // VISTALOOM_JOURNEY_SHOTS=<folder> keeps what a failed journey last showed.
    const QString shots = qEnvironmentVariable("VISTALOOM_JOURNEY_SHOTS");
    if (!shots.isEmpty() && HasFailure() && program_ && program_->scene().window) {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        screen().save(QStringLiteral("%1/%2.%3-%4x%5.png")
                          .arg(shots, QString::fromLatin1(info->test_suite_name()), QString::fromLatin1(info->name()))
                          .arg(screenSize().width())
                          .arg(screenSize().height()));
    }
    program_.reset();
    settle(0.2);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

AppWindow& JourneyTest::window() const { return *program_->scene().window; }

QSize JourneyTest::screenSize() const
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().size() : QSize();
}

void JourneyTest::settle(double seconds)
{
    // Small steps, so a chain of deferred steps and the Qt events each
    // posts all get their turn, as on a running program.
    const double step = 0.05;
    for (double elapsed = 0; elapsed < seconds; elapsed += step) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QCoreApplication::sendPostedEvents();
        clock().advance(step);
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    QCoreApplication::sendPostedEvents();
}

void JourneyTest::openEditor()
{
    // The very first start greets the user.
    if (findReachable(QStringLiteral("Continue")))
        click(QStringLiteral("Continue"));
    settle(1.0);
    // The editor opens with the home sheet over it.
    if (findReachable(QStringLiteral("Close")))
        click(QStringLiteral("Close"));
    settle(1.0);
}

QWidget* JourneyTest::findReachable(const QString& label, const QWidget* within) const
{
    const QWidget* top = &window();
    const QRect inside = top->rect();
    for (QWidget* widget : (within ? within : top)->findChildren<QWidget*>()) {
        if (!widget->isVisible() || !showsLabel(widget, label))
            continue;
        const QRect area = rectInWindow(widget).intersected(inside);
        if (area.isEmpty())
            continue;
        // The centre of what shows of it must be this widget (or one of its
        // children) and not something lying over it.
        // A caption that lets clicks through stands for the control under it.
        const QPoint centre = area.center();
        QWidget* atPoint = top->childAt(centre);
        QWidget* receiver = widget;
        while (receiver && receiver != top && receiver->testAttribute(Qt::WA_TransparentForMouseEvents))
            receiver = receiver->parentWidget();
        if (atPoint && (atPoint == receiver || receiver->isAncestorOf(atPoint)))
            return widget;
    }
    return nullptr;
}

QWidget* JourneyTest::named(const QString& label) const
{
    for (QWidget* widget : window().findChildren<QWidget*>())
        if (showsLabel(widget, label))
            return widget;
    return nullptr;
}

bool JourneyTest::exists(const QString& label) const
{
    for (QWidget* widget : window().findChildren<QWidget*>())
        if (showsLabel(widget, label))
            return true;
    return false;
}

QWidget* JourneyTest::find(const QString& label, const QWidget* within) const
{
    QWidget* widget = findReachable(label, within);
    if (!widget) {
        ADD_FAILURE() << "No reachable widget shows \"" << label.toStdString() << "\" ("
                      << (exists(label) ? "it exists but is hidden, covered or outside the window"
                                        : "nothing shows it")
                      << "; window " << window().width() << "x" << window().height() << ")";
    }
    return widget;
}

QRect JourneyTest::rectInWindow(const QWidget* widget) const
{
    // Only what its parents let show: a child of a scroll area's content is
    // cut by the viewport.
    QRect area(widget->mapTo(&window(), QPoint(0, 0)), widget->size());
    for (const QWidget* parent = widget->parentWidget(); parent && parent != &window();
         parent = parent->parentWidget())
        area &= QRect(parent->mapTo(&window(), QPoint(0, 0)), parent->size());
    return area;
}

void JourneyTest::click(const QString& label)
{
    if (QWidget* widget = find(label))
        clickWidget(widget);
}

void JourneyTest::clickWidget(QWidget* widget, QPoint point)
{
    ASSERT_NE(widget, nullptr);
    const QRect area = rectInWindow(widget);
    const QPoint at = point.isNull() ? area.center() : widget->mapTo(&window(), point);
    QWindow* handle = platformWindow(&window());
    ASSERT_NE(handle, nullptr);
    QTest::mouseClick(handle, Qt::LeftButton, Qt::NoModifier, at);
    settle();
}

void JourneyTest::drag(QPoint from, QPoint to, Qt::KeyboardModifiers modifiers)
{
    QWindow* handle = platformWindow(&window());
    ASSERT_NE(handle, nullptr);
    QTest::mousePress(handle, Qt::LeftButton, modifiers, from);
    const int steps = 12;
    for (int i = 1; i <= steps; ++i) {
        const QPoint at = from + (to - from) * i / steps;
        QTest::mouseMove(handle, at);
        settle(0.05);
    }
    QTest::mouseRelease(handle, Qt::LeftButton, modifiers, to);
    settle();
}

void JourneyTest::dragTo(const QString& label, QPoint target)
{
    if (QWidget* widget = find(label))
        drag(rectInWindow(widget).center(), target);
}

void JourneyTest::wheel(QPoint at, int delta) { turnWheel(at, QPoint(0, delta)); }

void JourneyTest::wheelSideways(QPoint at, int delta) { turnWheel(at, QPoint(delta, 0)); }

void JourneyTest::turnWheel(QPoint at, QPoint delta)
{
    QWindow* handle = platformWindow(&window());
    ASSERT_NE(handle, nullptr);
    // A real wheel reaches the widget under the pointer and climbs to its
    // parents until one takes it; an event sent from here would stop at the
    // first widget, so the climb is done here the same way.
    QWidget* target = window().childAt(at);
    for (QWidget* widget = target ? target : &window(); widget; widget = widget->parentWidget()) {
        const QPoint local = widget->mapFrom(&window(), at);
        QWheelEvent event(QPointF(local), QPointF(handle->mapToGlobal(at)), QPoint(), delta, Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        event.setAccepted(true);
        if (QCoreApplication::sendEvent(widget, &event) && event.isAccepted())
            break;
        if (widget->isWindow())
            break;
    }
    settle(0.2);
}

void JourneyTest::key(int key, Qt::KeyboardModifiers modifiers)
{
    QWindow* handle = platformWindow(&window());
    ASSERT_NE(handle, nullptr);
    QTest::keyClick(handle, Qt::Key(key), modifiers);
    settle();
}

void JourneyTest::type(const QString& text)
{
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr) << "nothing has the keyboard focus to type \"" << text.toStdString() << "\" into";
    QTest::keyClicks(focus, text);
    settle();
}

void JourneyTest::chooseMenu(const QString& menuTitle, const QString& item)
{
    QMenuBar* bar = window().menuBar();
    ASSERT_NE(bar, nullptr);
    QMenu* menu = nullptr;
    for (QAction* action : bar->actions())
        if (action->text().remove(QLatin1Char('&')) == menuTitle && action->isVisible())
            menu = action->menu();
    ASSERT_NE(menu, nullptr) << "no menu \"" << menuTitle.toStdString() << "\" in the menu bar";
    // Opened with a click on its title, chosen with a click on its item.
    clickWidget(bar, bar->actionGeometry(menu->menuAction()).center());
    ASSERT_TRUE(menu->isVisible()) << "the menu \"" << menuTitle.toStdString() << "\" did not open";
    QAction* chosen = nullptr;
    for (QAction* action : menu->actions())
        if (action->text().remove(QLatin1Char('&')) == item)
            chosen = action;
    ASSERT_NE(chosen, nullptr) << "no item \"" << item.toStdString() << "\" in " << menuTitle.toStdString();
    ASSERT_TRUE(chosen->isEnabled()) << "\"" << item.toStdString() << "\" is disabled";
    QTest::mouseClick(menu->windowHandle(), Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(chosen).center());
    settle();
}

void JourneyTest::resizeWindow(QSize size)
{
    window().resize(size);
    settle();
}

const QStringList& JourneyTest::sceneTools()
{
    static const QStringList tools = {
        QStringLiteral("Home"),   QStringLiteral("Skies"),  QStringLiteral("Elements"), QStringLiteral("LensFlares"),
        QStringLiteral("Water"),  QStringLiteral("Adjust"), QStringLiteral("Import"),   QStringLiteral("Crop"),
        QStringLiteral("Filters"), QStringLiteral("Lens Blur"), QStringLiteral("Text")};
    return tools;
}

QWidget* JourneyTest::sceneToolbar() const
{
    QWidget* row = named(QStringLiteral("Scene Toolbar"));
    EXPECT_NE(row, nullptr) << "the editor has no scene toolbar";
    return row;
}

bool JourneyTest::anySceneToolShows() const
{
    for (const QString& tool : sceneTools())
        if (findReachable(tool, sceneToolbar()))
            return true;
    return false;
}

void JourneyTest::scrollSceneToolbar(int delta)
{
    for (const QString& tool : sceneTools())
        if (QWidget* shown = findReachable(tool, sceneToolbar())) {
            wheel(rectInWindow(shown).center(), delta);
            return;
        }
    ADD_FAILURE() << "no scene tool shows to scroll over";
}

QWidget* JourneyTest::reachSceneTool(const QString& tool)
{
    if (!anySceneToolShows() && findReachable(QStringLiteral("Show Scene Tools")))
        click(QStringLiteral("Show Scene Tools"));
    for (int turn = 0; turn < 12 && !findReachable(tool, sceneToolbar()); ++turn)
        scrollSceneToolbar(-120);
    for (int turn = 0; turn < 12 && !findReachable(tool, sceneToolbar()); ++turn)
        scrollSceneToolbar(120);
    return find(tool, sceneToolbar());
}

QImage JourneyTest::screen() const
{
    return window().grab().toImage().convertToFormat(QImage::Format_RGB32);
}

QRect JourneyTest::canvasRect() const
{
    auto* canvas = window().findChild<QWidget*>(QStringLiteral("imageContainerView"));
    return canvas ? rectInWindow(canvas) : QRect();
}

QImage JourneyTest::canvasPicture() const
{
    const QRect area = canvasRect();
    return area.isEmpty() ? QImage() : screen().copy(area);
}

double meanDifference(const QImage& a, const QImage& b)
{
    if (a.size() != b.size() || a.isNull())
        return 255.0;
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    double total = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
        const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col)
            total += std::abs(qRed(p[col]) - qRed(q[col])) + std::abs(qGreen(p[col]) - qGreen(q[col])) +
                     std::abs(qBlue(p[col]) - qBlue(q[col]));
    }
    return total / (3.0 * x.width() * x.height());
}

QImage JourneyTest::canvasAreaPicture() const
{
    auto* host = window().findChild<QAbstractScrollArea*>(QStringLiteral("imageContainerView"));
    if (!host)
        return QImage();
    const QRect whole = rectInWindow(host);
    const QRegion area = host->viewport()->mask();
    const QRect shown = area.isEmpty() ? whole : area.boundingRect().translated(whole.topLeft()).intersected(whole);
    return screen().copy(shown);
}

QRect JourneyTest::photoRect() const
{
    auto* editor = window().findChild<MainViewController*>();
    auto* host = window().findChild<QAbstractScrollArea*>(QStringLiteral("imageContainerView"));
    if (!editor || !editor->imageView || !host)
        return {};
    const QPoint origin = host->viewport()->mapTo(&window(), QPoint(0, 0));
    return editor->imageView->frame().toAlignedRect().translated(origin);
}

QImage JourneyTest::photoPicture(int width) const
{
    const QRect photo = photoRect();
    if (photo.isEmpty())
        return QImage();
    // The height from the photo's own shape, so that one photo placed at
    // two sizes gives pictures of one size.
    auto* editor = window().findChild<MainViewController*>();
    const QSizeF bounds = editor->imageView->bounds().size();
    const int height = std::max(1, int(std::lround(width * bounds.height() / std::max(1.0, bounds.width()))));
    return screen().copy(photo).scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QPoint JourneyTest::photoPoint(double x, double y) const
{
    const QRect photo = photoRect();
    return QPoint(photo.left() + int(x * photo.width()), photo.top() + int(y * photo.height()));
}

void JourneyTest::restartProgram()
{
    program_.reset();
    // What the ended run left on the clock runs over the same services, as
    // the tear-down lets it; then every store it made goes with it, as with
    // the process.
    platform::Services::install(env.sharedServices());
    settle(0.2);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    testing_support::resetSharedStores();
    const QScreen* display = QGuiApplication::primaryScreen();
    ASSERT_NE(display, nullptr);
    program_ = std::make_unique<ApplicationRun>(env.sharedServices(), initialWindowBounds(display->availableGeometry()));
    ASSERT_NE(program_->scene().window.get(), nullptr) << "the program opened no window on its second start";
    settle();
}

namespace {

// Keeps what the drag that starts next carries: the drag object is seen as
// it is made, and its data copied before the drag goes away. (A child is
// announced while it is still being made, before it is a drag, so the
// library grid's newest child is looked at later.)
struct StartedDragWatch : QObject {
    QPointer<QObject> newest;
    std::unique_ptr<QMimeData> carried;
    // A drop the platform's own drag loop delivered to a widget.
    bool dropped = false;

    void take(QObject* object = nullptr)
    {
        auto* drag = qobject_cast<QDrag*>(object ? object : newest.data());
        if (carried || !drag || !drag->mimeData())
            return;
        carried = std::make_unique<QMimeData>();
        for (const QString& format : drag->mimeData()->formats())
            carried->setData(format, drag->mimeData()->data(format));
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::ChildAdded && watched->objectName() == QLatin1String("elementCollectionView"))
            newest = static_cast<QChildEvent*>(event)->child();
        if (event->type() == QEvent::DeferredDelete)
            take(watched);
        if (event->type() == QEvent::Drop && watched->isWidgetType())
            dropped = true;
        return false;
    }
};

} // namespace

void JourneyTest::dragLibraryTileTo(const QString& name, QPoint target)
{
    QWidget* tile = find(name);
    if (!tile)
        return;
    QWindow* handle = window().windowHandle();
    ASSERT_NE(handle, nullptr);
    StartedDragWatch watch;
    QCoreApplication::instance()->installEventFilter(&watch);
    const QPoint from = rectInWindow(tile).center();
    // A platform with a drag loop of its own (X11) runs it inside the move
    // that starts the drag, and that move returns only once the loop ends.
    // The rest of the drag is then given from inside that loop, as a
    // desktop's pointer would: moves to the target and the release there.
    bool moving = false;
    bool platformDragRan = false;
    QTimer hand;
    hand.setInterval(10);
    QObject::connect(&hand, &QTimer::timeout, &hand, [&] {
        if (!moving || platformDragRan || !qobject_cast<QDrag*>(watch.newest.data()))
            return;
        platformDragRan = true;
        watch.take();
        for (int step = 1; step <= 12; ++step)
            QTest::mouseMove(handle, from + (target - from) * step / 12);
        QTest::mouseRelease(handle, Qt::LeftButton, Qt::NoModifier, target);
    });
    hand.start();
    QTest::mousePress(handle, Qt::LeftButton, Qt::NoModifier, from);
    for (int step = 1; step <= 12 && !watch.carried && !platformDragRan; ++step) {
        moving = true;
        QTest::mouseMove(handle, from + (target - from) * step / 12);
        moving = false;
        watch.take();
        settle(0.05);
    }
    hand.stop();
    QCoreApplication::instance()->removeEventFilter(&watch);
    ASSERT_TRUE(watch.carried) << "dragging the tile \"" << name.toStdString() << "\" started no drag";
    if (!platformDragRan) {
        EXPECT_EQ(drop_test::dragAndDrop(*watch.carried, &window(), target), Qt::CopyAction)
            << "the photo refused the tile \"" << name.toStdString() << "\"";
        QTest::mouseRelease(handle, Qt::LeftButton, Qt::NoModifier, target);
    } else {
        EXPECT_TRUE(watch.dropped) << "the drag of the tile \"" << name.toStdString()
                                   << "\" ended without a drop on the window";
    }
    settle(1.0);
}

QWidget* JourneyTest::reachLibraryTile(const QString& name, const QStringList& neighbours)
{
    for (int delta : {-120, 120}) {
        for (int turn = 0; turn < 20 && !findReachable(name); ++turn) {
            QWidget* shown = nullptr;
            for (const QString& other : neighbours)
                if ((shown = findReachable(other)))
                    break;
            if (!shown)
                break;
            wheel(rectInWindow(shown).center(), delta);
        }
    }
    return find(name);
}

int JourneyTest::brightestIn(const QRect& rect) const
{
    const QImage shown = screen();
    const QRect where = rect.intersected(shown.rect());
    int brightest = 0;
    for (int y = where.top(); y <= where.bottom(); ++y)
        for (int x = where.left(); x <= where.right(); ++x)
            brightest = std::max(brightest, qGray(shown.pixel(x, y)));
    return brightest;
}

} // namespace journey
