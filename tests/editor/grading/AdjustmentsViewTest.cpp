// The adjustments sidebar's widgets over a fake render core: the number
// field (any finite number as typed, unreadable text refused, the shown text
// committed unchanged writes nothing), the step and reset buttons, the
// read-back 0.2 s after every showing (and none for a panel already gone),
// the histogram counted once per refresh from a reduced copy, and the
// buttons with a scripted provider.
#include "GradingTestSupport.h"
#include "editor/panels/AdjustmentsView.h"
#include "editor/panels/AdjustmentsViewHostViewController.h"
#include "editor/panels/CustomSlider.h"
#include "editor/panels/ParameterRowView.h"
#include "model/FakeRenderCore.h"
#include "platform/notify/NotificationCenter.h"
#include "support/TestEnvironment.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Hosts the real sidebar over a fake photo. Tests act through widgets and the clock, then compare
// the model, the shown text and the photo's properties. The core and its photo are in place before
// the host is created, and the host is gone before the installed provider is taken away.
class AdjustmentsViewTest : public testing_support::ServicesTest {
protected:
    AdjustmentsViewTest() : installed(core)
    {
        ip = &core.installPhoto();
        host = std::make_unique<AdjustmentsViewHostViewController>();
        host->resize(450, 900);
    }
    ~AdjustmentsViewTest() override
    {
        // Does nothing when a test has already destroyed the host itself.
        host.reset();
        // The installed provider is shared by the whole process, so leaving it in place would
        // carry one test's proposals into the next.
        AutoEnhancementProvider::install(nullptr);
    }

    // Goes through host, so neither this nor row() may be used after host.reset().
    AdjustmentsView& view() { return *host->adjustmentsView(); }
    ParameterRowView& row(int i) { return *view().rowViews().at(i); }

    // Types as a user would: the old text is selected so that the keys replace it, and Return
    // commits. The clock then runs the queued flush, so callers can check the photo's properties
    // straight away.
    void type(int i, const QString& text)
    {
        QLineEdit* field = row(i).field();
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
        clock().runPending();
    }

    grading_test::FreshSharedStores stores;
    FakeRenderCore core;
    ScopedRenderCore installed;
    OEImageProperties* ip = nullptr;
    std::unique_ptr<AdjustmentsViewHostViewController> host;
};

// Positions in the panel's row list, which must follow its order. The tests below also use 2 for
// Clarity, 6 for Saturation and 7 for Vibrance.
constexpr int exposure = 0, contrast = 1, vignette = 11, grain = 10, filter = 13;

} // namespace

TEST_F(AdjustmentsViewTest, theNumberFieldWritesAnyFiniteNumberAsTyped)
{
    host->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(host.get()));
    type(exposure, QStringLiteral("3"));
    EXPECT_EQ(ip->exposure, 3.f);
    EXPECT_EQ(view().model().value(exposure), 3.0);
    CustomSlider* slider = row(exposure).slider();
    // 3 lies above Exposure's upper bound of 1, so the thumb stops at the end of its travel, the
    // width less 30, while the model keeps the 3.
    EXPECT_DOUBLE_EQ(slider->drawnThumbOffset(), slider->width() - 30);
    EXPECT_EQ(row(exposure).field()->text(), QStringLiteral("3"));

    type(grain, QStringLiteral("-0.126"));
    EXPECT_EQ(ip->filmGrain, -0.126f) << "not clamped, not rounded";
    // Only the shown text is rounded to two decimals; the property above keeps all three.
    EXPECT_EQ(row(grain).field()->text(), QStringLiteral("-0.13"));

    for (const char* refused : {"abc", "inf", "nan", "", "1e999"}) {
        type(exposure, QString::fromLatin1(refused));
        EXPECT_EQ(ip->exposure, 3.f) << refused;
        EXPECT_EQ(view().model().value(exposure), 3.0) << refused;
        EXPECT_EQ(row(exposure).field()->text(), QStringLiteral("3")) << refused;
    }
}

TEST_F(AdjustmentsViewTest, theNumberFieldShowsLargeValuesWhole)
{
    host->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(host.get()));
    QLineEdit* field = row(exposure).field();
    // Measured before anything is typed, as the width that short values use.
    const int styleWidth = field->width();
    // The short "0.5" must stay last, because the check after the loop expects the field to have
    // shrunk again.
    for (const char* typed : {"150", "-150.25", "123456.78", "0.5"}) {
        SCOPED_TRACE(typed);
        type(exposure, QString::fromLatin1(typed));
        const QString shown = ParameterRowView::formatted(QString::fromLatin1(typed).toDouble());
        ASSERT_EQ(field->text(), shown);
        EXPECT_GE(field->width(), styleWidth);
        // With the cursor at the end, the first digit is still at the
        // field's leading edge: nothing scrolled out of view.
        field->setCursorPosition(int(shown.size()));
        // A point 8 pixels inside the left edge maps to position 0 only if the text has not
        // scrolled. A field too narrow for 123456.78 would give a later position here.
        EXPECT_EQ(field->cursorPositionAt(QPoint(8, field->height() / 2)), 0);
        // And with it at the start, the last digit is still inside the trailing edge.
        field->setCursorPosition(0);
        EXPECT_EQ(field->cursorPositionAt(QPoint(field->width() - 8, field->height() / 2)), int(shown.size()));
    }
    EXPECT_EQ(field->width(), styleWidth) << "a short value takes the style's width again";
}

TEST_F(AdjustmentsViewTest, committingTheShownTextUnchangedWritesNothing)
{
    // A value that two decimals cannot hold: the field shows 0.33, and writing that text back
    // would change the photo from 0.3333 to 0.33.
    ip->vignette = 1.f / 3.f;
    host->show();
    // Lets the delayed read-back run, so the field shows the photo's value and not the default.
    clock().advance(0.2);
    QLineEdit* field = row(vignette).field();
    EXPECT_EQ(field->text(), QStringLiteral("0.33"));
    field->setFocus();
    QTest::keyClick(field, Qt::Key_Return);
    // Return and the loss of focus may both commit a field, so moving to another row tries the
    // second way as well.
    row(contrast).field()->setFocus();
    clock().runPending();
    EXPECT_EQ(ip->vignette, 1.f / 3.f);
    EXPECT_EQ(view().model().value(vignette), double(1.f / 3.f));
}

TEST_F(AdjustmentsViewTest, stepAndResetButtonsMoveTheRow)
{
    host->show();
    clock().advance(0.2);
    QTest::mouseClick(row(contrast).stepUpButton(), Qt::LeftButton);
    QTest::mouseClick(row(contrast).stepUpButton(), Qt::LeftButton);
    clock().runPending();
    // Two steps take Contrast from 1 to 1.1, so one step is 0.05. The sum of two steps may differ
    // from 1.1 in the last bits, which is why this comparison allows for rounding.
    EXPECT_DOUBLE_EQ(view().model().value(contrast), 1.1);
    EXPECT_EQ(ip->contrast, float(1.1));
    // Vignette starts at 0, its lower bound, so a step down has nowhere to go.
    QTest::mouseClick(row(vignette).stepDownButton(), Qt::LeftButton);
    EXPECT_EQ(view().model().value(vignette), 0.0) << "held at the lower bound";
    QTest::mouseClick(row(contrast).resetButton(), Qt::LeftButton);
    clock().runPending();
    EXPECT_EQ(view().model().value(contrast), 1.0);
    EXPECT_EQ(ip->contrast, 1.f);
    EXPECT_EQ(row(contrast).field()->text(), QStringLiteral("1"));
}

TEST_F(AdjustmentsViewTest, everyShowingReadsThePropertiesBack02sLater)
{
    host->show();
    clock().advance(0.2);
    host->hide();
    // Changed while the panel is hidden, so nothing but the next showing can bring these values
    // into the rows.
    ip->contrast = 1.4f;
    ip->clarity = 0.6f;
    ip->filterIntensity = 0.3f;
    ip->tonecurve_inputPoint0 = 0.1f;
    host->show();
    // Just short of the delay the old value must still be shown; the next 0.011 s takes the total
    // to 0.201 s, past the 0.2 s limit.
    clock().advance(0.19);
    EXPECT_EQ(view().model().value(contrast), 1.0);
    clock().advance(0.011);
    EXPECT_EQ(view().model().value(contrast), double(1.4f));
    EXPECT_EQ(view().model().value(2), double(0.6f)) << "Clarity is read back";
    EXPECT_EQ(view().model().value(filter), double(0.3f)) << "Filter is read back";
    EXPECT_EQ(view().model().tonePoints()[0], double(0.1f));
    EXPECT_EQ(row(contrast).field()->text(), QStringLiteral("1.4"));

    // A panel gone before its read-back: the waiting read-back finds no
    // panel and touches nothing.
    host->hide();
    host->show();
    host.reset();
    ip->contrast = 0.5f;
    // A result above zero shows that something was still waiting and did run, so the check after
    // it is not met merely because no timer was left.
    EXPECT_GT(clock().advance(1), 0);
    EXPECT_EQ(ip->contrast, 0.5f);
}

TEST_F(AdjustmentsViewTest, theResetNotificationShowsTheNewPhotosProperties)
{
    host->show();
    clock().advance(0.2);
    type(contrast, QStringLiteral("1.7"));
    core.installPhoto();
    // The photo was replaced, so its properties are read from the core and not from the fixture's
    // ip.
    OEImageProperties& project = *core.baseImage->ip;
    project.saturation = 1.25f;
    const OEImageProperties installed = project;
    // Posted by name through the shared centre, so this covers the sidebar's subscription as well
    // as the load itself.
    platform::NotificationCenter::shared().post(QStringLiteral("reset_image_properties"));
    clock().advance(1);
    EXPECT_TRUE(project == installed);
    EXPECT_EQ(view().model().value(contrast), 1.0);
    // Saturation is stored as 1 plus the slider value, so 1.25 is shown as 0.25. Contrast falls
    // from the typed 1.7 to the new photo's 1.
    EXPECT_EQ(view().model().value(6), double(1.25f - 1.f));
}

TEST_F(AdjustmentsViewTest, theHistogramIsCountedOncePerRefreshFromAReducedCopy)
{
    host->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(host.get()));
    ASSERT_TRUE(view().histogramCounts().has_value()) << "the chart symbol's histogram to start with";
    QImage picture(4032, 3024, QImage::Format_RGB32);
    picture.fill(QColor(200, 40, 90));
    view().setHistogramImage(picture);
    EXPECT_EQ(view().histogramRefreshCount(), 1);
    const ImageHistogram& counts = *view().histogramCounts();
    quint64 total = 0;
    for (quint64 c : counts.red)
        total += c;
    // The longer side is reduced to 512 and the other in proportion: 3024 * 512 / 4032 = 384, so
    // 196608 pixels are counted and not the full twelve million.
    EXPECT_EQ(total, quint64(512 * 384));
    // The picture has a single colour, so each channel's whole count must fall into one bin;
    // blending with anything else during the reduction would spread it.
    EXPECT_EQ(counts.red[200], quint64(512 * 384));
    EXPECT_EQ(counts.green[40], quint64(512 * 384));
    // Painting has to reuse the stored counts. Counting again on each repaint would raise the
    // refresh number checked below.
    for (int k = 0; k < 3; ++k)
        view().histogramWidget()->repaint();
    EXPECT_EQ(view().histogramRefreshCount(), 1);

    // A small picture is counted whole.
    QImage small(100, 60, QImage::Format_RGB32);
    small.fill(Qt::black);
    view().setHistogramImage(small);
    total = 0;
    for (quint64 c : view().histogramCounts()->blue)
        total += c;
    // 100 by 60 is below the limit, so no pixel is dropped or repeated: 6000 in all.
    EXPECT_EQ(total, quint64(6000));
    // For an upright picture the height is the longer side, so 3000 by 4000 becomes 384 by 512.
    EXPECT_EQ(histogramSample(QImage(3000, 4000, QImage::Format_RGB32)).size(), QSize(384, 512));
}

TEST(SampledHistogram, countsWhatTheReducedCopyCounts)
{
    // A picture with a different colour in every pixel, in each format the
    // canvas may hold (and one that takes the copying path).
    QImage source(1500, 900, QImage::Format_ARGB32);
    for (int y = 0; y < source.height(); ++y)
        for (int x = 0; x < source.width(); ++x)
            source.setPixel(x, y, qRgba(x % 256, y % 256, (x * 7 + y * 3) % 256, (x + y) % 256));
    for (const QImage::Format format : {QImage::Format_ARGB32, QImage::Format_ARGB32_Premultiplied,
                                        QImage::Format_RGB32, QImage::Format_RGB888}) {
        const QImage picture = source.convertToFormat(format);
        // 512 and 100 both reduce the 1500-pixel side, while 2000 is larger than the picture and
        // covers the case without reduction.
        for (const int side : {512, 100, 2000}) {
            const std::optional<ImageHistogram> direct = sampledHistogram(picture, side);
            // The reference result: make the reduced copy first, then count it. The direct count
            // has to match it bin for bin, so a change to how either one picks its pixels must be
            // made in both.
            const std::optional<ImageHistogram> copied = histogram(histogramSample(picture, side));
            ASSERT_TRUE(direct && copied);
            EXPECT_EQ(direct->red, copied->red) << int(format) << " " << side;
            EXPECT_EQ(direct->green, copied->green) << int(format) << " " << side;
            EXPECT_EQ(direct->blue, copied->blue) << int(format) << " " << side;
        }
    }
    // A null image gives no histogram at all, not one filled with zeros.
    EXPECT_FALSE(sampledHistogram(QImage()).has_value());
}

TEST_F(AdjustmentsViewTest, enhanceAndResetAllThroughTheInstalledProvider)
{
    // The test keeps its own share of the provider, so it can still read what was asked after
    // handing it over.
    auto provider = std::make_shared<grading_test::FakeEnhancement>();
    provider->proposals = {{QStringLiteral("CIVibrance"), {{QStringLiteral("inputAmount"), 0.45}}}};
    AutoEnhancementProvider::install(provider);
    host->show();
    clock().advance(0.2);
    type(exposure, QStringLiteral("0.5"));
    QTest::mouseClick(view().enhanceButton(), Qt::LeftButton);
    clock().runPending();
    EXPECT_EQ(provider->asked.size(), 1);
    // Row 7 is Vibrance, the one row with a proposal; the typed Exposure goes back to 0.
    EXPECT_EQ(view().model().value(7), double(0.45f));
    EXPECT_EQ(view().model().value(exposure), 0.0);
    EXPECT_EQ(ip->exposure, 0.f);
    EXPECT_EQ(row(7).field()->text(), QStringLiteral("0.45"));

    QTest::mouseClick(view().resetAllButton(), Qt::LeftButton);
    clock().runPending();
    EXPECT_EQ(view().model().value(7), 0.0);
    EXPECT_EQ(ip->vibrance, 0.f);
    // The thumbs glide to their defaults.
    CustomSlider* vibrance = row(7).slider();
    // Worked out from the slider's real width. 0 is the middle of -1 to 1, so the thumb rests at
    // half of its travel, (width - 30) / 2.
    const double resting = CustomSlider::thumbOffset(0, vibrance->range(), vibrance->width());
    // The value is already 0, but the drawn thumb has not arrived, since only the clock moves it.
    EXPECT_NE(vibrance->drawnThumbOffset(), resting);
    clock().advance(0.11);
    EXPECT_DOUBLE_EQ(vibrance->drawnThumbOffset(), resting);
}
