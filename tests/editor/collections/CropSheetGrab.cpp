// The crop sheet over the editor, as the crop button opens it: grabbed for a
// reviewer, and checked where it matters: the sheet sits in the middle of
// the window at its size, and the photo shows inside it.
#include "editor/collections/EditorWithCore.h"
#include "editor/MainViewController.h"
#include "editor/crop/CropViewController.h"
#include "platform/ui/Presenter.h"
#include "render/KestruneCore.h"
#include "model/OEImage.h"

#include <QDir>
#include <QGuiApplication>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class CropSheetGrab : public editor_test::EditorWithCore {
protected:
    void SetUp() override
    {
        EditorWithCore::SetUp();
        // The sheets show: this test looks at them.
        recorder.reset();
        recorder = std::make_unique<platform::ui::PresentationRecorder>(true);
    }
};

TEST_F(CropSheetGrab, theCropSheetShowsThePhotoWithItsRectangleAndHandles)
{
    editor = std::make_unique<MainViewController>();
    editor->resize(1600, 1100);
    editor->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(editor.get()));
    clock().advance(1.0);
    // The tab bar the editor presents at launch goes first.
    while (QWidget* top = platform::ui::Presenter::topmostPresented(editor.get())) {
        platform::ui::Presenter::dismiss(top, false);
        clock().runPending();
        QCoreApplication::processEvents();
        if (platform::ui::Presenter::topmostPresented(editor.get()) == top)
            break;
    }

    editor->onCropButton();
    clock().runPending();
    QCoreApplication::processEvents();
    auto* crop = qobject_cast<CropViewController*>(platform::ui::Presenter::topmostPresented(editor.get()));
    ASSERT_TRUE(crop);
    // A rectangle inside the photo, so the handles and the dimmed border show.
    const QSizeF photo = QSizeF(crop->image.size());
    crop->cropRect = QRectF(photo.width() * 0.15, photo.height() * 0.1, photo.width() * 0.6, photo.height() * 0.7);
    crop->update();
    QCoreApplication::processEvents();

    const QImage shot = editor->window()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QString folder = QStringLiteral(VISTALOOM_GRAB_DIR);
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(shot.save(folder + QStringLiteral("/editor_crop_sheet_%1.png").arg(QGuiApplication::platformName())));

    // The sheet: 1400 × 1000 in the middle of the window.
    const QRect sheet(crop->mapTo(editor->window(), QPoint(0, 0)), crop->size());
    EXPECT_EQ(sheet.size(), QSize(1400, 1000));
    EXPECT_NEAR(sheet.center().x(), editor->window()->width() / 2, 2);
    // Inside the kept rectangle the photo shows as it is; outside it, dimmed.
    const QRectF kept = crop->shownCropRect();
    const QPoint inKept = kept.center().toPoint() + sheet.topLeft();
    const QPointF photoPoint = (kept.center() - crop->photoRect().topLeft()) * (photo.width() / crop->photoRect().width());
    const QRgb original = crop->image.pixel(photoPoint.toPoint());
    const QRgb shown = shot.pixel(inKept);
    EXPECT_NEAR(qRed(shown), qRed(original), 12);
    EXPECT_NEAR(qGreen(shown), qGreen(original), 12);
    const QPoint outside = (crop->photoRect().topLeft() + QPointF(4, 4)).toPoint() + sheet.topLeft();
    const QRgb cutAway = crop->image.pixel(QPoint(2, 2));
    ASSERT_GT(qGray(cutAway), 20);
    EXPECT_LT(qGray(shot.pixel(outside)), qGray(cutAway) * 3 / 4);
}

} // namespace
