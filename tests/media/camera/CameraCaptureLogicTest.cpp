// The camera screen's decisions without a widget: orientation from an
// acceleration, the still's orientation and log line, scaling to a width,
// turning the pixels, where a click on the filled preview falls in the
// camera's picture, the focus square's frame, and which devices are the back
// and the front camera.
#include "media/camera/CameraCaptureLogic.h"

#include "platform/media/CameraSourceFake.h"

#include <QImage>

#include <gtest/gtest.h>

using namespace camera_logic;
using platform::media::CameraDeviceFake;
using platform::media::CameraDeviceType;
using platform::media::CameraPosition;
using platform::media::CameraSourceFake;

namespace {

// The threshold is inclusive, and 0.75 has an exact binary form, so the boundary rows compare
// without rounding error. The x axis is examined before y, whatever their sizes: with x = 0.8 and
// y = -0.9 the larger y still loses.
TEST(CameraCaptureLogic, OrientationFollowsTheFirstAxisPastThreeQuartersOfG)
{
    struct Row {
        const char* name;
        double x, y, z;
        // The orientation held before this reading. It is the result when neither x nor y reaches
        // the threshold, so a device lying flat does not flip the screen.
        int last;
        int expected;
    };
    const Row rows[] = {
        {"x at the threshold: landscape left", 0.75, 0.0, 0.0, 1, orientationLandscapeLeft},
        {"x below minus the threshold: landscape right", -0.9, 0.1, 0.0, 1, orientationLandscapeRight},
        {"y down: portrait", 0.1, -0.75, 0.0, 2, orientationPortrait},
        {"y up: upside down", 0.0, 0.8, 0.0, 1, orientationPortraitUpsideDown},
        {"x wins over y", 0.8, -0.9, 0.0, 0, orientationLandscapeLeft},
        {"no axis past the threshold keeps the last", 0.74, -0.74, -0.5, orientationLandscapeRight,
         orientationLandscapeRight},
        {"flat on the table keeps the unknown", 0.0, 0.0, -1.0, orientationUnknown, orientationUnknown},
    };
    for (const Row& row : rows)
        EXPECT_EQ(orientationForAcceleration(row.x, row.y, row.z, row.last), row.expected) << row.name;
}

// The two landscape cases cross over: landscape right gives a still turned left, and landscape
// left one turned right. A value outside the known ones, here 9, is treated like unknown, with an
// upright still and an empty log line.
TEST(CameraCaptureLogic, EachOrientationTurnsTheStillItsWayAndNamesItselfInTheLog)
{
    struct Row {
        int orientation;
        StillOrientation expected;
        const char* line;
    };
    const Row rows[] = {
        {orientationPortrait, StillOrientation::up, "UIInterfaceOrientationPortrait"},
        {orientationPortraitUpsideDown, StillOrientation::down, "UIInterfaceOrientationPortraitUpsideDown"},
        {orientationLandscapeRight, StillOrientation::left, "UIInterfaceOrientationLandscapeRight"},
        {orientationLandscapeLeft, StillOrientation::right, "UIInterfaceOrientationLandscapeLeft"},
        {orientationUnknown, StillOrientation::up, ""},
        {9, StillOrientation::up, ""},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(stillOrientationFor(row.orientation), row.expected) << row.orientation;
        // QString compares a null and an empty string as equal, so either one satisfies the rows
        // with an empty line.
        EXPECT_EQ(orientationLogLine(row.orientation), QString::fromLatin1(row.line)) << row.orientation;
    }
}

// The height follows from the width ratio: 720 * 720 / 1280 = 405 for the first row. For 3000 by 1
// the ratio gives 0.24, which has to be raised to 1 because an image of height zero would be null.
TEST(CameraCaptureLogic, AStillIsScaledToTheWidthKeepingItsProportions)
{
    struct Row {
        QSize source;
        QSize expected;
    };
    const Row rows[] = {
        {{1280, 720}, {720, 405}},
        {{2560, 1440}, {720, 405}},
        {{100, 50}, {720, 360}},   // small pictures grow
        {{720, 1280}, {720, 1280}},
        {{3000, 1}, {720, 1}},     // never a zero height
    };
    for (const Row& row : rows) {
        QImage source(row.source, QImage::Format_RGB32);
        source.fill(Qt::gray);
        EXPECT_EQ(imageScaledToWidth(source, 720.0f).size(), row.expected) << row.source.width();
    }
    // A null picture stays null; there is no width to divide by.
    EXPECT_TRUE(imageScaledToWidth(QImage(), 720.0f).isNull());

    // The picture itself is scaled, not cropped: a red left half and a blue
    // right half stay halves.
    QImage halves(400, 100, QImage::Format_RGB32);
    // The factor is 720 / 400 = 1.8, so the result is 720 by 180 and the colour border moves from
    // x = 200 to x = 360. The probes at 100 and 620 map back to about 55 and 344, far enough from
    // the border that smoothing cannot mix the colours.
    halves.fill(Qt::blue);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 200; ++x)
            halves.setPixel(x, y, qRgb(255, 0, 0));
    const QImage scaled = imageScaledToWidth(halves, 720.0f);
    EXPECT_EQ(QColor(scaled.pixel(100, 90)), QColor(Qt::red));
    EXPECT_EQ(QColor(scaled.pixel(620, 90)), QColor(Qt::blue));
}

TEST(CameraCaptureLogic, TurningMovesThePixelsTheWayTheOrientationSays)
{
    // Two pixels side by side: red on the left, blue on the right.
    QImage pair(2, 1, QImage::Format_RGB32);
    pair.setPixel(0, 0, qRgb(255, 0, 0));
    pair.setPixel(1, 0, qRgb(0, 0, 255));
    // `red` and `blue` are where the two pixels must lie after the turn. Checking both tells a
    // turn from a mirror image or a plain resize.
    struct Row {
        StillOrientation orientation;
        QSize size;
        QPoint red;
        QPoint blue;
    };
    const Row rows[] = {
        {StillOrientation::up, {2, 1}, {0, 0}, {1, 0}},
        {StillOrientation::down, {2, 1}, {1, 0}, {0, 0}},
        {StillOrientation::right, {1, 2}, {0, 0}, {0, 1}},  // a quarter turn clockwise: left goes up
        {StillOrientation::left, {1, 2}, {0, 1}, {0, 0}},
    };
    for (const Row& row : rows) {
        const QImage turned = applyStillOrientation(pair, row.orientation);
        // Stops the test on a wrong size, since reading a pixel outside the image is not valid. A
        // quarter turn swaps width and height, so 2 by 1 becomes 1 by 2.
        ASSERT_EQ(turned.size(), row.size) << int(row.orientation);
        EXPECT_EQ(QColor(turned.pixel(row.red)), QColor(Qt::red)) << int(row.orientation);
        EXPECT_EQ(QColor(turned.pixel(row.blue)), QColor(Qt::blue)) << int(row.orientation);
    }
}

// The result is a fraction of the whole picture, 0 to 1 on each axis, including the parts the view
// crops away. The picture is scaled by the larger of the two view-to-frame ratios and centred, so
// half the overflow is added to the click before dividing by the scaled size.
TEST(CameraCaptureLogic, AClickOnTheFilledPreviewFallsOnThePictureUnderIt)
{
    struct Row {
        const char* name;
        QPointF click;
        QSizeF view;
        QSizeF frame;
        QPointF expected;
    };
    // In the square view the scale is 1 and 1280 - 720 = 560 pixels overflow, 280 on each side, so
    // the right edge is (720 + 280) / 1280 = 0.78125. With a 1280 by 1280 view the scale is 1280 /
    // 720, the width becomes about 2275.56 and the left edge lands on 0.21875. In the last row -30
    // is held at 0, and 900 / 720 = 1.25 is held at 1.
    const Row rows[] = {
        {"same shape: the centre", {640, 360}, {1280, 720}, {1280, 720}, {0.5, 0.5}},
        {"same shape: the corner", {1280, 720}, {1280, 720}, {1280, 720}, {1.0, 1.0}},
        {"same shape, half size", {160, 90}, {640, 360}, {1280, 720}, {0.25, 0.25}},
        // A square view crops the sides of a wide picture: its left edge is
        // 280 of 1280 picture pixels in.
        {"square view, left edge", {0, 360}, {720, 720}, {1280, 720}, {280.0 / 1280.0, 0.5}},
        {"square view, right edge", {720, 0}, {720, 720}, {1280, 720}, {1000.0 / 1280.0, 0.0}},
        // A tall view crops top and bottom instead.
        {"tall view, top edge", {180, 0}, {360, 1280}, {720, 1280}, {0.5, 0.0}},
        {"tall wide picture, top edge", {0, 0}, {1280, 1280}, {1280, 720}, {(2275.555 - 1280) / 2 / 2275.555, 0.0}},
        {"outside is kept inside", {-30, 900}, {1280, 720}, {1280, 720}, {0.0, 1.0}},
    };
    for (const Row& row : rows) {
        const QPointF p = devicePointOfInterest(row.click, row.view, row.frame);
        // The tolerance absorbs the rounded 2275.555 in the table as well as floating-point error.
        EXPECT_NEAR(p.x(), row.expected.x(), 1e-3) << row.name;
        EXPECT_NEAR(p.y(), row.expected.y(), 1e-3) << row.name;
    }
}

TEST(CameraCaptureLogic, TheFocusSquareIsEightyPointsCentredOnItsPoint)
{
    EXPECT_EQ(focusSquareFrame(QPointF(100, 100)), QRect(60, 60, 80, 80));
    EXPECT_EQ(focusSquareFrame(QPointF(640, 370)), QRect(600, 330, 80, 80));
    // The frame is the point minus 40 on both axes and is not pushed back inside the view, so a
    // point in the corner gives negative coordinates.
    EXPECT_EQ(focusSquareFrame(QPointF(0, 0)), QRect(-40, -40, 80, 80));
    // The slider starts at 0 while a zoom factor starts at 1, so the factor is the slider value
    // plus one.
    EXPECT_DOUBLE_EQ(zoomFactorForSliderValue(0.0), 1.0);
    EXPECT_DOUBLE_EQ(zoomFactorForSliderValue(1.5), 2.5);
}

// Describes a fake device whose name equals its id. The id is what the test compares, so it has to
// be unique within a row.
CameraDeviceFake::Description camera(const char* id, CameraPosition position,
                                     CameraDeviceType type = CameraDeviceType::builtInWideAngleCamera)
{
    CameraDeviceFake::Description d;
    d.uniqueID = QString::fromLatin1(id);
    d.name = d.uniqueID;
    d.position = position;
    d.type = type;
    return d;
}

// The back camera is sought as a dual one at the back, then a wide-angle one at the back, then the
// first wide-angle one at the front. A dual camera at the front is not accepted as a fallback,
// which is why "pair" leaves the back empty.
TEST(CameraCaptureLogic, TheBackCameraFallsBackToTheFrontOneAndTheLastFrontOneWins)
{
    const auto back = CameraPosition::back;
    const auto front = CameraPosition::front;
    const auto dual = CameraDeviceType::builtInDualCamera;
    struct Row {
        const char* name;
        QList<CameraDeviceFake::Description> devices;
        const char* expectedBack;
        const char* expectedFront;
    };
    // The dual row lists the wide camera first, so the dual one has to win by its type and not by
    // its place in the list.
    const QList<Row> rows = {
        {"nothing", {}, "", ""},
        {"dual before wide at the back",
         {camera("wide", back), camera("dual", back, dual), camera("user", front)}, "dual", "user"},
        {"wide at the back", {camera("user", front), camera("wide", back)}, "wide", "user"},
        {"a webcam alone is both", {camera("webcam", front)}, "webcam", "webcam"},
        {"two webcams: the first is the back fallback, the last the front",
         {camera("left", front), camera("right", front)}, "left", "right"},
        {"a dual camera facing the user is no back camera", {camera("pair", front, dual)}, "", "pair"},
        {"a back camera alone has no front one", {camera("wide", back)}, "wide", ""},
    };
    for (const Row& row : rows) {
        // A new source for each row, so no device carries over from the row before.
        CameraSourceFake source(row.devices);
        const auto chosenBack = chooseBackCamera(source);
        const auto chosenFront = chooseFrontCamera(source);
        // No camera found becomes a null string, which equals the empty string that the table uses
        // for none.
        EXPECT_EQ(chosenBack ? chosenBack->uniqueID() : QString(), QString::fromLatin1(row.expectedBack)) << row.name;
        EXPECT_EQ(chosenFront ? chosenFront->uniqueID() : QString(), QString::fromLatin1(row.expectedFront))
            << row.name;
    }
}

} // namespace
