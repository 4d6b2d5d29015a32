// The state sweep: every editor tool reached from every other, as one tour in
// which each step is a pair not walked before, with the sidebar shown and
// hidden, with nothing selected, with a balloon, with a text and in mask
// editing. After every step the screen is held to what a user needs of it
// whatever came before: nothing lies over the photo, the tool strip of the
// state and each of its cells can be clicked, no two captions or controls
// lie over each other, every icon shows something on its ground, and the
// scene toolbar spans the editor with every tool in reach.
#include "journeys/Journey.h"

#include "app/AppWindow.h"
#include "canvas/view/CanvasHost.h"
#include "canvas/view/CanvasImageView.h"
#include "editor/MainViewController.h"
#include "widgets/controls/ToolIconButton.h"

#include <QAbstractButton>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QToolButton>

#include <algorithm>
#include <map>

namespace journey {
namespace {

// The places of the tour: the editor's tools and the scene icons' row.
const QString kScene = QStringLiteral("Show Scene Tools");
const QStringList kPlaces = {QStringLiteral("Skies"),   QStringLiteral("Elements"), QStringLiteral("LensFlares"),
                             QStringLiteral("Water"),   QStringLiteral("Adjust"),   QStringLiteral("Filters"),
                             QStringLiteral("Lens Blur"), QStringLiteral("Crop"),   QStringLiteral("Import"),
                             QStringLiteral("Text"),    kScene};

// Bars and controls of the editor that must never lie over the photo.
const QStringList kBars = {QStringLiteral("toolbarView"),        QStringLiteral("elementToolsView"),
                           QStringLiteral("filterToolsView"),    QStringLiteral("elementCategoryView"),
                           QStringLiteral("elementsView"),       QStringLiteral("filterCategoryView"),
                           QStringLiteral("filtersView"),        QStringLiteral("maskIconView"),
                           QStringLiteral("sceneToolbarScrollView"), QStringLiteral("slider"),
                           QStringLiteral("skyVideoSlider"),     QStringLiteral("sceneLabel"),
                           QStringLiteral("showSceneIconsButton")};

// A tour of the complete graph of `n` places with loops that walks every
// ordered pair once (an Euler circuit, found by Hierholzer's walk), starting
// and ending at place 0.
QList<int> pairTour(int n)
{
    std::vector<int> next(n, 0);
    QList<int> stack = {0};
    QList<int> tour;
    while (!stack.isEmpty()) {
        const int at = stack.last();
        if (next[at] < n) {
            stack.append(next[at]++);
        } else {
            tour.prepend(at);
            stack.removeLast();
        }
    }
    return tour;
}

class StateSweepJourney : public JourneyTest {
protected:
    MainViewController* editor() const { return window().findChild<MainViewController*>(); }

    QWidget* part(const QString& name) const { return window().findChild<QWidget*>(name); }

    // Goes to `place` the way a user does: a scene tool (brought into view
    // first), the button that brings the scene tools back, or a tool that
    // opens a screen of its own, left again by its visible control.
    void go(const QString& place)
    {
        if (place == kScene) {
            if (findReachable(kScene))
                click(kScene);
            settle(0.4);
            return;
        }
        QWidget* tool = reachSceneTool(place);
        if (!tool)
            return;
        clickWidget(tool);
        settle(0.4);
        if (place == QStringLiteral("Crop"))
            click(QStringLiteral("Cancel"));
        else if (place == QStringLiteral("Import"))
            click(QStringLiteral("Cancel"));
        else if (place == QStringLiteral("Text"))
            click(QStringLiteral("Close"));
        settle(0.4);
    }

    // Every invariant of the editor's screen; `where` names the step.
    void checkScreen(const std::string& where)
    {
        SCOPED_TRACE(where);
        MainViewController* e = editor();
        ASSERT_NE(e, nullptr);
        const QRect photo = photoRect();
        const QRect editorRect = rectInWindow(e);
        ASSERT_FALSE(photo.isEmpty()) << "no photo on the canvas";
        // 1. Nothing lies over the photo, and the photo lies in the editor.
        EXPECT_TRUE(editorRect.contains(photo))
            << "the photo " << describe(photo) << " leaves the editor " << describe(editorRect);
        for (const QString& name : kBars) {
            QWidget* bar = part(name);
            if (!bar || !bar->isVisible())
                continue;
            const QRect shown = rectInWindow(bar);
            // A pixel's overlap is rounding where two frames meet.
            const QRect over = shown.intersected(photo);
            EXPECT_TRUE(over.width() <= 1 || over.height() <= 1)
                << name.toStdString() << " " << describe(shown) << " lies over the photo " << describe(photo);
        }
        // 2. The tool strip of the state lies in the window and each cell
        // that shows in it can be clicked by its caption.
        for (const QString& name : {QStringLiteral("elementToolsView"), QStringLiteral("filterToolsView")}) {
            QWidget* strip = part(name);
            if (!strip || !strip->isVisible())
                continue;
            EXPECT_TRUE(window().rect().contains(rectInWindow(strip)))
                << name.toStdString() << " " << describe(rectInWindow(strip)) << " leaves the window";
            for (QLabel* caption : strip->findChildren<QLabel*>()) {
                if (!caption->isVisible() || caption->text().trimmed().isEmpty() ||
                    rectInWindow(caption).height() < caption->height())
                    continue;
                EXPECT_NE(findReachable(caption->text().trimmed(), strip), nullptr)
                    << "the tool \"" << caption->text().toStdString() << "\" of " << name.toStdString()
                    << " cannot be clicked";
            }
        }
        // 3. No two captions or controls lie over each other.
        struct Shown {
            QWidget* widget;
            QRect rect;
        };
        QList<Shown> controls;
        for (QWidget* w : e->findChildren<QWidget*>()) {
            if (!w->isVisible() || w->objectName() == QLatin1String("imageContainerView"))
                continue;
            const bool caption = qobject_cast<QLabel*>(w) && !qobject_cast<QLabel*>(w)->text().trimmed().isEmpty();
            if (!caption && !qobject_cast<QAbstractButton*>(w) && !qobject_cast<QSlider*>(w))
                continue;
            const QRect r = rectInWindow(w);
            if (r.width() > 2 && r.height() > 2)
                controls.append({w, r});
        }
        for (int i = 0; i < controls.size(); ++i)
            for (int j = i + 1; j < controls.size(); ++j) {
                const Shown& a = controls[i];
                const Shown& b = controls[j];
                if (a.widget->isAncestorOf(b.widget) || b.widget->isAncestorOf(a.widget) ||
                    sameCell(a.widget, b.widget))
                    continue;
                const QRect over = a.rect.intersected(b.rect);
                EXPECT_FALSE(over.width() > 2 && over.height() > 2)
                    << label(a.widget) << " " << describe(a.rect) << " and " << label(b.widget) << " "
                    << describe(b.rect) << " overlap";
            }
        // 4. Every icon button shows something on its ground.
        const QImage shot = screen();
        for (QToolButton* button : e->findChildren<QToolButton*>()) {
            if (!button->isVisible() || button->icon().isNull())
                continue;
            const QRect r = rectInWindow(button).intersected(shot.rect());
            if (r.width() < 8 || r.height() < 8)
                continue;
            EXPECT_GT(spread(shot.copy(r)), 40) << label(button) << " shows no icon on its ground";
        }
        // 5. The sky's video slider shows in the sky state with a video sky
        // and nowhere else.
        if (QWidget* video = part(QStringLiteral("skyVideoSlider"))) {
            const bool wanted = videoSky_ && e->viewState == MainViewState::skyMode;
            EXPECT_EQ(video->isVisible(), wanted)
                << "the sky video slider " << (wanted ? "is missing" : "shows") << " in this state";
        }
        // 6. The scene toolbar spans the editor and every tool is in reach.
        auto* toolbar = qobject_cast<QScrollArea*>(part(QStringLiteral("sceneToolbarScrollView")));
        if (toolbar && toolbar->isVisible() && anySceneToolShows()) {
            EXPECT_EQ(toolbar->width(), e->width()) << "the scene toolbar is not as wide as the editor";
            if (toolbar->horizontalScrollBar()->maximum() == 0) {
                for (const QString& tool : sceneTools()) {
                    EXPECT_NE(findReachable(tool, toolbar), nullptr)
                        << "the scene tool " << tool.toStdString() << " neither shows nor scrolls into view";
                }
            }
        }
    }

    // Walks every pair of places once, checking the screen after each step.
    void sweep(const std::string& variant)
    {
        const QList<int> tour = pairTour(kPlaces.size());
        go(kPlaces[tour.first()]);
        for (int step = 1; step < tour.size(); ++step) {
            const QString& from = kPlaces[tour[step - 1]];
            const QString& to = kPlaces[tour[step]];
            go(to);
            const std::string step_ = variant + ": " + from.toStdString() + " -> " + to.toStdString();
            checkScreen(step_);
            if (HasFailure())
                return;
            if (selectAt_.isNull() || to != QStringLiteral("Elements"))
                continue;
            // What was placed, picked on the photo, then painted with the
            // mask tools and left again by the mask button.
            clickAt(selectAt_);
            checkScreen(step_ + ", selected");
            if (QWidget* mask = findReachable(QStringLiteral("Mask"))) {
                clickWidget(mask);
                settle(0.4);
                checkScreen(step_ + ", mask");
                click(QStringLiteral("Mask"));
                settle(0.4);
                checkScreen(step_ + ", mask left");
            }
            if (HasFailure())
                return;
        }
    }

    // Where on the photo (in fractions of it) the placed element is picked.
    QPointF selectAt_;

    void clickAt(QPointF fraction)
    {
        clickWidget(&window(), photoPoint(fraction.x(), fraction.y()));
        settle(0.4);
    }

    void hideSidebar()
    {
        chooseMenu(QStringLiteral("View"), QStringLiteral("Hide Sidebar"));
        settle(1.0);
    }

    // A balloon dragged from the library onto the photo; it lands selected.
    void addBalloon()
    {
        clickWidget(reachSceneTool(QStringLiteral("Elements")));
        settle(0.5);
        if (reachLibraryTile(QStringLiteral("Red Balloon"),
                             {QStringLiteral("Full Moon Sky"), QStringLiteral("Gull"),
                              QStringLiteral("Hot Air Balloon"), QStringLiteral("Lanterns")}))
            dragLibraryTileTo(QStringLiteral("Red Balloon"), photoRect().center());
        settle(1.0);
        EXPECT_TRUE(findReachable(QStringLiteral("Mask"))) << "the balloon did not land selected";
        selectAt_ = QPointF(0.5, 0.5);
    }

    // A text written on the Text screen and placed with Done.
    void addText()
    {
        clickWidget(reachSceneTool(QStringLiteral("Text")));
        settle(0.5);
        type(QStringLiteral("Lake"));
        click(QStringLiteral("Done"));
        settle(1.0);
        selectAt_ = QPointF(0.5, 0.5);
        clickAt(selectAt_);
        QWidget* tools = part(QStringLiteral("elementToolsView"));
        EXPECT_TRUE(tools && tools->isVisible()) << "the text cannot be picked on the photo";
    }

    // A sky that plays, picked from the Skies library.
    void addVideoSky()
    {
        clickWidget(reachSceneTool(QStringLiteral("Skies")));
        settle(0.5);
        if (QWidget* tile = reachLibraryTile(QStringLiteral("Drifting Clouds"),
                                             {QStringLiteral("Golden Sunset"), QStringLiteral("Fire Sky"),
                                              QStringLiteral("Summer Blue"), QStringLiteral("Storm Front")}))
            clickWidget(tile);
        settle(1.0);
        videoSky_ = true;
    }

    // Whether the photo has a sky that plays.
    bool videoSky_ = false;

    static bool sameCell(const QWidget* a, const QWidget* b)
    {
        // An icon and the caption drawn under it belong to one tool cell.
        const auto* icon = qobject_cast<const ToolIconButton*>(a);
        const auto* other = qobject_cast<const ToolIconButton*>(b);
        return (icon && icon->titleLabel2 == b) || (other && other->titleLabel2 == a);
    }

    static int spread(const QImage& picture)
    {
        int low = 255 * 3, high = 0;
        const QImage p = picture.convertToFormat(QImage::Format_RGB32);
        for (int y = 0; y < p.height(); ++y) {
            const auto* row = reinterpret_cast<const QRgb*>(p.constScanLine(y));
            for (int x = 0; x < p.width(); ++x) {
                const int v = qRed(row[x]) + qGreen(row[x]) + qBlue(row[x]);
                low = std::min(low, v);
                high = std::max(high, v);
            }
        }
        return high - low;
    }

    static std::string describe(const QRect& r)
    {
        return QStringLiteral("(%1,%2 %3x%4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString();
    }

    static std::string label(const QWidget* w)
    {
        QString text = w->objectName();
        if (auto* l = qobject_cast<const QLabel*>(w))
            text += QStringLiteral(" \"") + l->text() + QLatin1Char('"');
        else if (auto* b = qobject_cast<const QAbstractButton*>(w); b && !b->text().isEmpty())
            text += QStringLiteral(" \"") + b->text() + QLatin1Char('"');
        else if (!w->accessibleName().isEmpty())
            text += QStringLiteral(" [") + w->accessibleName() + QLatin1Char(']');
        return text.toStdString();
    }
};

// The road that once laid a balloon's tools across the photo as a band:
// Filters, the scene tools brought back, Elements and a balloon.
TEST_F(StateSweepJourney, AfterFiltersABalloonsToolsStandAtTheRightEdge)
{
    openEditor();
    clickWidget(reachSceneTool(QStringLiteral("Filters")));
    settle(0.5);
    click(kScene);
    settle(0.5);
    addBalloon();
    QWidget* strip = part(QStringLiteral("elementToolsView"));
    ASSERT_NE(strip, nullptr);
    ASSERT_TRUE(strip->isVisible()) << "the selected balloon shows no tools";
    const QRect shown = rectInWindow(strip);
    EXPECT_LT(shown.width(), 100) << "the tools lie across the editor as a band";
    EXPECT_GE(shown.right(), window().width() - 4) << "the tools do not stand at the right edge";
    checkScreen("filters, scene tools, elements, balloon");
    const QString shots = qEnvironmentVariable("VISTALOOM_JOURNEY_SHOTS");
    if (!shots.isEmpty())
        screen().save(QStringLiteral("%1/balloon-after-filters-%2x%3.png")
                          .arg(shots)
                          .arg(screenSize().width())
                          .arg(screenSize().height()));
}

// Without the sidebar, Adjust shows its tools beside the photo, and the
// slider changes the picture.
TEST_F(StateSweepJourney, WithoutTheSidebarAdjustShowsItsToolsAndTheSliderGrades)
{
    openEditor();
    hideSidebar();
    clickWidget(reachSceneTool(QStringLiteral("Adjust")));
    settle(0.5);
    QWidget* strip = part(QStringLiteral("filterToolsView"));
    ASSERT_TRUE(strip && strip->isVisible()) << "Adjust shows no tools without the sidebar";
    click(QStringLiteral("EXPOSURE"));
    settle(0.5);
    auto* slider = qobject_cast<QSlider*>(part(QStringLiteral("slider")));
    ASSERT_TRUE(slider && slider->isVisible()) << "the tool slider does not show";
    const QImage before = photoPicture();
    const QRect track = rectInWindow(slider);
    drag(track.center(), QPoint(track.center().x(), track.top() + 4));
    settle(1.0);
    EXPECT_GT(meanDifference(before, photoPicture()), 2.0) << "the slider left the photo as it was";
    checkScreen("compact adjust, exposure");
}

TEST_F(StateSweepJourney, EveryPairOfToolsWithTheSidebar)
{
    openEditor();
    sweep("sidebar");
}

TEST_F(StateSweepJourney, EveryPairOfToolsWithoutTheSidebar)
{
    openEditor();
    hideSidebar();
    sweep("compact");
}

TEST_F(StateSweepJourney, EveryPairOfToolsWithABalloonWithTheSidebar)
{
    openEditor();
    addBalloon();
    checkScreen("balloon added");
    sweep("sidebar, balloon");
}

TEST_F(StateSweepJourney, EveryPairOfToolsWithABalloonWithoutTheSidebar)
{
    openEditor();
    // Placed from the sidebar's library: a drag out of the compact strip
    // does not end under an X server's drag loop yet.
    addBalloon();
    hideSidebar();
    checkScreen("balloon added, sidebar hidden");
    sweep("compact, balloon");
}

TEST_F(StateSweepJourney, EveryPairOfToolsWithATextWithTheSidebar)
{
    openEditor();
    addText();
    checkScreen("text added");
    sweep("sidebar, text");
}

TEST_F(StateSweepJourney, EveryPairOfToolsWithATextWithoutTheSidebar)
{
    openEditor();
    hideSidebar();
    addText();
    checkScreen("sidebar hidden, text added");
    sweep("compact, text");
}

TEST_F(StateSweepJourney, EveryPairOfToolsWithAVideoSkyWithTheSidebar)
{
    openEditor();
    addVideoSky();
    ASSERT_TRUE(findReachable(QStringLiteral("Sky Video"))) << "the video sky brings no slider";
    checkScreen("video sky added");
    sweep("sidebar, video sky");
}

TEST_F(StateSweepJourney, EveryPairOfToolsWithAVideoSkyWithoutTheSidebar)
{
    openEditor();
    hideSidebar();
    addVideoSky();
    checkScreen("sidebar hidden, video sky added");
    sweep("compact, video sky");
}

} // namespace
} // namespace journey
