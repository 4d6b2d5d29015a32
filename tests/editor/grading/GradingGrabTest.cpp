// The adjustments sidebar as the program shows it, beside the editor with
// the default photo, after "Enhance" with a scripted set of automatic
// adjustments. Two grabs are saved under the build tree for a reviewer (the
// window, and the sidebar scrolled to its tone curve), and their pixels are
// checked: the proposal reached the rows, the curve and the canvas picture,
// and the histogram shows the picture's counts.
#include "editor/collections/EditorWithCore.h"
#include "GradingTestSupport.h"
#include "app/AppWindow.h"
#include "app/KestruneManager.h"
#include "app/LaunchTracking.h"
#include "app/SceneDelegate.h"
#include "canvas/view/CanvasImageView.h"
#include "common/SharedConstants.h"
#include "editor/EditorSingletons.h"
#include "editor/MainViewController.h"
#include "editor/panels/AdjustmentsView.h"
#include "editor/panels/AdjustmentsViewHostViewController.h"
#include "editor/panels/ParameterRowView.h"
#include "editor/panels/ToneCurveView.h"
#include "model/OEImage.h"
#include "model/RenderCoreInterface.h"
#include "platform/ui/DeviceIdiom.h"
#include "render/KestruneCore.h"
#include "widgets/controls/SplitViewController.h"

#include <QDir>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class LaterLaunch : public LaunchTracking {
public:
    void track() override {}
    bool isFirstLaunchEver() const override { return false; }
};

class GradingGrab : public editor_test::EditorWithCore {
protected:
    void TearDown() override
    {
        EditorWithCore::TearDown();
        AutoEnhancementProvider::install(nullptr);
    }
};

// Pixels of `area` that differ from `colour` by more than a little.
int pixelsUnlike(const QImage& image, const QRect& area, QColor colour)
{
    int count = 0;
    const QRect inside = area & image.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QColor p = image.pixelColor(x, y);
            count += std::abs(p.red() - colour.red()) + std::abs(p.green() - colour.green()) +
                         std::abs(p.blue() - colour.blue()) >
                     30;
        }
    return count;
}

} // namespace

TEST_F(GradingGrab, theAdjustmentsSidebarBesideTheDefaultPhotoAfterEnhance)
{
    platform::ui::ScopedIdiomOverride idiom(platform::ui::DeviceIdiom::pad);
    auto provider = std::make_shared<grading_test::FakeEnhancement>();
    QVariantMap curve;
    const QList<double> ys = {0.04, 0.3, 0.58, 0.82, 0.97};
    for (int k = 0; k < 5; ++k)
        curve.insert(QStringLiteral("inputPoint%1").arg(k), QVariant::fromValue(QList<double>{k * 0.25, ys[k]}));
    provider->proposals = {
        {QStringLiteral("CIToneCurve"), curve},
        {QStringLiteral("CIVibrance"), {{QStringLiteral("inputAmount"), 0.35}}},
        {QStringLiteral("CIHighlightShadowAdjust"),
         {{QStringLiteral("inputHighlightAmount"), 0.85}, {QStringLiteral("inputShadowAmount"), 0.2}}},
    };
    AutoEnhancementProvider::install(provider);

    LaterLaunch launches;
    SceneDelegate scene(launches);
    scene.sceneWillConnect(SceneSession{});
    ASSERT_TRUE(scene.window && scene.mvc0);
    scene.window->resize(1440, 900);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(scene.window.get()));
    clock().advance(1.0);
    QCoreApplication::processEvents();

    MainViewController& shown = *scene.mvc0;
    AdjustmentsViewHostViewController* sidebar = shown.sidebar_adjustments.get();
    ASSERT_EQ(KestruneManager::shared().splitViewController->viewController(SplitViewController::Column::primary),
              sidebar);
    ASSERT_TRUE(sidebar->isVisible());
    AdjustmentsView& view = *sidebar->adjustmentsView();
    const QImage before = shown.imageView->image();
    ASSERT_FALSE(before.isNull());

    QTest::mouseClick(view.enhanceButton(), Qt::LeftButton);
    clock().runAll();
    QCoreApplication::processEvents();

    // The proposal on the rows, the curve and the canvas.
    EXPECT_EQ(provider->asked.size(), 1);
    EXPECT_EQ(view.model().value(7), double(0.35f));
    EXPECT_EQ(view.rowViews().at(7)->field()->text(), QStringLiteral("0.35"));
    EXPECT_EQ(view.model().tonePoints()[2], double(0.58f));
    EXPECT_EQ(KestruneCore::shared().image()->ip->tonecurve_inputPoint2, 0.58f);
    EXPECT_NE(shown.imageView->image(), before);

    const QString platform = QGuiApplication::platformName();
    const QString folder = QStringLiteral(VISTALOOM_GRAB_DIR);
    ASSERT_TRUE(QDir().mkpath(folder));
    const QImage shot = scene.window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_TRUE(shot.save(folder + QStringLiteral("/grading_adjustments_enhance_%1.png").arg(platform)));
    const double ratio = shot.devicePixelRatio();
    const auto onShot = [&](QWidget* widget) {
        const QRect r(widget->mapTo(scene.window.get(), QPoint(0, 0)), widget->size());
        return QRect((QPointF(r.topLeft()) * ratio).toPoint(), (QSizeF(r.size()) * ratio).toSize());
    };

    // The histogram draws the picture's counts over the dark panel.
    const QRect histogramArea = onShot(view.histogramWidget()).adjusted(3, 3, -3, -3);
    EXPECT_GT(pixelsUnlike(shot, histogramArea, panelColor()), histogramArea.width() * 5);
    // The sidebar keeps its dark panel colour beside the rows.
    const QRect header = onShot(sidebar);
    EXPECT_EQ(shot.pixelColor(header.left() + 6, header.top() + 60).rgb(), panelColor().rgb());

    // Scrolled to the end: the tone curve with the proposed points.
    view.scrollArea()->verticalScrollBar()->setValue(view.scrollArea()->verticalScrollBar()->maximum());
    QCoreApplication::processEvents();
    const QImage panelShot = sidebar->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_TRUE(panelShot.save(folder + QStringLiteral("/grading_adjustments_curve_%1.png").arg(platform)));
    ToneCurveView* toneCurve = view.toneCurveView();
    ASSERT_TRUE(toneCurve->isVisible());
    const QRectF area = toneCurve->curveRect();
    const auto shownAt = [&](double value) {
        const QPointF centre = area.topLeft() + ToneCurveView::pointPosition(2, 5, value, area.size());
        const QPoint inSidebar = toneCurve->mapTo(sidebar, centre.toPoint());
        return panelShot.pixelColor((QPointF(inSidebar) * panelShot.devicePixelRatio()).toPoint());
    };
    EXPECT_LT(std::abs(shownAt(double(0.58f)).red() - panelColor().red()), 4) << "the handle at the proposed point";
    EXPECT_GT(std::abs(shownAt(0.5).red() - panelColor().red()), 8) << "no handle where the straight curve had it";
}
