// The sample-photos screen: a tap on a demonstration photo dismisses the
// screen and only then hands photo and depth map to the delegate, also when
// one of the two resources is missing; Cancel says nothing to the delegate.
// One case reads the demonstration photos the build generated.
#include "media/SamplePhotosView.h"
#include "media/SamplePhotosViewDelegate.h"

#include "platform/ui/Presenter.h"
#include "support/TestEnvironment.h"

#include <QAbstractButton>
#include <QDir>
#include <QImage>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

using platform::ui::PresentationRecorder;
using platform::ui::Presenter;

namespace {

struct Delivery {
    QImage photo;
    QImage depthMap;
    int dismissalsSoFar = 0;
    bool screenStillPresented = false;
};

class RecordingDelegate final : public SamplePhotosViewDelegate {
public:
    void samplePhoto(const QImage& photo, const QImage& depthMap) override
    {
        Delivery d{photo, depthMap, int(recorder->dismissals.size()), false};
        d.screenStillPresented = screen && Presenter::isPresented(screen);
        deliveries.append(d);
    }
    PresentationRecorder* recorder = nullptr;
    QPointer<QWidget> screen;
    QList<Delivery> deliveries;
};

// Services whose resource folder is `resourceRoot` (installed through
// VISTALOOM_RESOURCES, which the services read when they are made).
class SamplePhotosViewTest : public ::testing::Test {
protected:
    void install(const QString& resourceRoot)
    {
        previous_ = qgetenv("VISTALOOM_RESOURCES");
        qputenv("VISTALOOM_RESOURCES", resourceRoot.toLocal8Bit());
        env_.emplace();
        window.resize(900, 700);
        window.show();
        delegate.recorder = &recorder;
    }
    void TearDown() override
    {
        env_.reset();
        qputenv("VISTALOOM_RESOURCES", previous_);
    }

    SamplePhotosView* present()
    {
        SamplePhotosView* view = SamplePhotosView::presentOver(&window, &delegate);
        delegate.screen = view;
        env_->clock().runAll();
        return view;
    }

    void tap(QAbstractButton* button)
    {
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
        env_->clock().runAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    QByteArray previous_;
    std::optional<testing_support::ScopedServices> env_;
    PresentationRecorder recorder{true};
    QWidget window;
    RecordingDelegate delegate;
};

TEST_F(SamplePhotosViewTest, TapOnAGeneratedSampleDismissesThenDeliversPhotoAndDepthMap)
{
    install(qEnvironmentVariable("VISTALOOM_RESOURCES"));
    QPointer<SamplePhotosView> view = present();
    ASSERT_TRUE(view);
    ASSERT_EQ(recorder.presentations.size(), 1);
    EXPECT_EQ(recorder.presentations.first().className, QStringLiteral("SamplePhotosView"));
    // Every demonstration photo the screen offers exists, with a thumbnail.
    for (int tag = 1; tag <= SamplePhotosView::sampleCount; ++tag)
        EXPECT_FALSE(view->sampleButton(tag)->icon().isNull()) << tag;

    tap(view->sampleButton(1));
    ASSERT_EQ(delegate.deliveries.size(), 1);
    const Delivery& d = delegate.deliveries.first();
    EXPECT_EQ(d.dismissalsSoFar, 1);
    EXPECT_FALSE(d.screenStillPresented);
    EXPECT_TRUE(recorder.dismissals.first().animated);
    EXPECT_FALSE(view);  // deleted by its dismissal
    ASSERT_EQ(d.photo.size(), QSize(960, 720));
    ASSERT_EQ(d.depthMap.size(), QSize(480, 360));
    EXPECT_TRUE(d.depthMap.isGrayscale());
    EXPECT_FALSE(d.photo.isGrayscale());
    // The map is the scene's depth: sky at the top is farthest (white), the
    // near red ball (left of centre, lower half) is dark, the floor in front
    // darker than the floor far away.
    EXPECT_GT(qGray(d.depthMap.pixel(240, 5)), 245);
    EXPECT_LT(qGray(d.depthMap.pixel(175, 195)), 70);
    EXPECT_LT(qGray(d.depthMap.pixel(400, 355)), qGray(d.depthMap.pixel(400, 200)));
    // …and the photo shows that ball in red there.
    const QRgb ball = d.photo.pixel(350, 390);
    EXPECT_GT(qRed(ball), qGreen(ball) + 40);
}

TEST_F(SamplePhotosViewTest, MissingResourcesStillDismissAndDeliverWhatWasFound)
{
    QTemporaryDir resources;
    QDir().mkpath(resources.path() + QStringLiteral("/images"));
    QImage photo(40, 30, QImage::Format_RGB32);
    photo.fill(Qt::darkGreen);
    QImage map(20, 15, QImage::Format_Grayscale8);
    map.fill(90);
    ASSERT_TRUE(photo.save(resources.path() + QStringLiteral("/images/depthDemo2.jpg")));
    ASSERT_TRUE(map.save(resources.path() + QStringLiteral("/images/depthDemo3_d.jpg")));
    install(resources.path());

    struct Row {
        int tag;
        QSize photo;  // empty: no photo delivered
        QSize map;
    };
    const Row rows[] = {{2, QSize(40, 30), QSize()}, {3, QSize(), QSize(20, 15)}, {1, QSize(), QSize()}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.tag);
        delegate.deliveries.clear();
        recorder.dismissals.clear();
        QPointer<SamplePhotosView> view = present();
        ASSERT_TRUE(view);
        tap(view->sampleButton(row.tag));
        ASSERT_EQ(delegate.deliveries.size(), 1);
        const Delivery& d = delegate.deliveries.first();
        EXPECT_EQ(d.dismissalsSoFar, 1);
        EXPECT_FALSE(d.screenStillPresented);
        EXPECT_EQ(d.photo.isNull(), row.photo.isEmpty());
        EXPECT_EQ(d.depthMap.isNull(), row.map.isEmpty());
        if (!row.photo.isEmpty()) {
            EXPECT_EQ(d.photo.size(), row.photo);
        }
        if (!row.map.isEmpty()) {
            EXPECT_EQ(d.depthMap.size(), row.map);
        }
        EXPECT_FALSE(view);
    }
}

TEST_F(SamplePhotosViewTest, CancelDismissesWithoutADelegateCallAndASecondTapDoesNothing)
{
    install(qEnvironmentVariable("VISTALOOM_RESOURCES"));
    QPointer<SamplePhotosView> view = present();
    ASSERT_TRUE(view);
    tap(view->cancelButton());
    EXPECT_EQ(recorder.dismissals.size(), 1);
    EXPECT_TRUE(delegate.deliveries.isEmpty());
    EXPECT_FALSE(view);

    // Two taps before the screen is gone deliver once.
    view = present();
    ASSERT_TRUE(view);
    view->onSample(2);
    view->onSample(3);
    env_->clock().runAll();
    ASSERT_EQ(delegate.deliveries.size(), 1);
    EXPECT_EQ(recorder.dismissals.size(), 2);
}

} // namespace
