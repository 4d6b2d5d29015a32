// The image-to-video screen as other screens use it: a start image handed
// over with setImageIfIdle is taken (filled into the screen's portrait or
// landscape frame) unless the screen's stored job status says a job is
// pending or running, in which case the image it has stays; the close button
// shows only when the presenter asks for it.
#include "ai/screens/KestruneVideo.h"

#include "platform/defaults/UserDefaults.h"
#include "support/TestEnvironment.h"

#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

QImage solid(QColor colour, int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

class KestruneVideoTest : public testing_support::ServicesTest {};

TEST_F(KestruneVideoTest, AStartImageIsTakenOnlyWhileNoJobIsUnderWay)
{
    struct Row {
        const char* status;  // nullptr: no stored value
        bool taken;
    };
    const Row table[] = {
        {nullptr, true},   {"NONE", true},     {"", true},          {"SUCCEEDED", true}, {"FAILED", true},
        {"PENDING", false}, {"RUNNING", false}, {"Generating", false},
    };
    for (const Row& row : table) {
        SCOPED_TRACE(row.status ? row.status : "(none)");
        platform::UserDefaults& defaults = platform::UserDefaults::shared();
        defaults.remove(QLatin1String(KestruneVideo::generationStatusKey));
        KestruneVideo screen;
        screen.setImage(solid(Qt::red, 400, 300));
        clock().runAll();
        ASSERT_TRUE(screen.imageLoaded);
        const QImage before = screen.image;

        if (row.status)
            defaults.setString(QLatin1String(KestruneVideo::generationStatusKey), QString::fromLatin1(row.status));
        screen.setImageIfIdle(solid(Qt::blue, 300, 400));
        clock().runAll();
        if (row.taken) {
            EXPECT_EQ(screen.image.size(), QSize(768, 1280));
            EXPECT_EQ(screen.image.pixelColor(384, 640), QColor(Qt::blue));
        } else {
            EXPECT_EQ(screen.image, before);
        }
    }
}

TEST_F(KestruneVideoTest, TheStartImageFillsThePortraitOrLandscapeFrame)
{
    struct Row {
        QSize source;
        QSize filled;
    };
    for (const Row& row : {Row{{600, 900}, {768, 1280}}, Row{{900, 600}, {1280, 768}}, Row{{500, 500}, {1280, 768}}}) {
        KestruneVideo screen;
        EXPECT_FALSE(screen.imageLoaded);
        screen.setImageIfIdle(solid(Qt::green, row.source.width(), row.source.height()));
        EXPECT_FALSE(screen.imageLoaded) << "the image is prepared on the main queue";
        clock().runAll();
        EXPECT_TRUE(screen.imageLoaded);
        EXPECT_EQ(screen.image.size(), row.filled);
    }
}

TEST_F(KestruneVideoTest, TheCloseButtonShowsWhenThePresenterAsksForIt)
{
    for (const bool asked : {false, true}) {
        KestruneVideo screen;
        screen.showCloseButton = asked;
        screen.resize(800, 600);
        screen.show();
        EXPECT_EQ(screen.closeButton->isVisible(), asked);
    }
}

} // namespace
