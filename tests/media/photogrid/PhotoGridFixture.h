// What the photo-grid tests share: services on the virtual clock, the
// program's photo library under the test's root, a window to present over,
// recorded presentations and alerts, and a library filled with small
// generated photos (some located, some favourites, some with a depth map).
#pragma once

#include "media/photogrid/PDLCustomImagePicker.h"
#include "media/photogrid/PDLCustomImagePickerDelegate.h"
#include "platform/photos/GpsExif.h"
#include "platform/photos/PhotoLibrary.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/Presenter.h"
#include "support/TestEnvironment.h"
#include "fixtures/JpegFixture.h"

#include <QCoreApplication>
#include <QImage>
#include <QPointer>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace photo_grid_test {

// One delegate call, flattened. The kind says which call it was; fields that call does not carry
// hold fillers, so a test should check the kind before the rest.
struct Delivery {
    enum class Kind { single, depth } kind = Kind::single;
    QImage image;
    QVariantMap metadata;
    bool doSegmentation = false;
    QImage depthMap;
    QPointF focusPoint;
    float focusDepth = 0;
    bool nearFieldMapIsNull = false;
};

class RecordingDelegate final : public PDLCustomImagePickerDelegate {
public:
    void singleImageSelected(const QImage& image, const QVariantMap& metadata, bool doSegmentation) override
    {
        // The values follow the order of Delivery's fields, so a field added in the middle shifts
        // them. A plain photo has no near field map, hence the closing true.
        deliveries.append({Delivery::Kind::single, image, metadata, doSegmentation, {}, {}, 0, true});
    }
    void setNewImage(const QImage& image, const QImage& depthMap, QPointF focusPoint, float focusDepth,
                     const QImage& nearFieldMap) override
    {
        // This call brings neither metadata nor a segmentation flag, so they are stored as empty
        // and false. Of the near field map only its being null is kept.
        deliveries.append({Delivery::Kind::depth, image, {}, false, depthMap, focusPoint, focusDepth,
                           nearFieldMap.isNull()});
    }
    void imageSelectionCancelled() override
    {
        ++cancels;
        // Taken at the moment of the call, because afterwards it could not be told whether the
        // picker was still up. A picker already deleted makes the QPointer null and counts as not
        // presented.
        pickerPresentedAtCancel = picker && platform::ui::Presenter::isPresented(picker);
    }
    QList<Delivery> deliveries;
    int cancels = 0;
    QPointer<QWidget> picker;
    // Starts as true, so a test expecting false also fails when the cancel call never came.
    bool pickerPresentedAtCancel = true;
};

// A small photo whose colour tells its number.
inline QImage numbered(int n, int width = 16, int height = 10)
{
    QImage image(width, height, QImage::Format_RGB32);
    // The factors are odd, so numbers less than 256 apart differ in every channel. Number 7 gives
    // 259, 637 and 371, which wrap to the colour (3, 125, 115).
    image.fill(QColor((n * 37) % 256, (n * 91) % 256, (n * 53) % 256));
    return image;
}

// A photo carrying a depth map and a focus region.
inline QByteArray depthPhoto()
{
    using namespace photo_fixtures::jpeg;
    return multiPicture(photo(), focusXmp, {auxPicture(gradient(32, 24), "urn:x-test:depth")});
}

class PhotoGridTest : public testing_support::ServicesTest {
protected:
    void SetUp() override
    {
        platform::PhotoLibrary::resetShared();
        platform::PhotoLibrary::shared().setAuthorizationStatus(platform::PhotoAuthorizationStatus::authorized);
        host = std::make_unique<QWidget>();
        // Tests count on this size: three quarters of it is 975 by 675, and a drag of 135 is 30
        // percent of half its height.
        host->resize(1300, 900);
        host->show();
    }
    void TearDown() override
    {
        // The window goes first, then what it left on the clock and in the deletion queue, and the
        // library last, so late work still finds a library.
        host.reset();
        settle();
        platform::PhotoLibrary::resetShared();
    }

    void settle()
    {
        clock().runAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Waits until the photo is stored, so photos rank by the order of the calls. A failure is
    // noted with EXPECT, since ASSERT cannot be used in a function that returns a value, and an
    // empty asset is returned.
    platform::PhotoAsset add(const QByteArray& bytes, const platform::PhotoAssetTraits& traits = {})
    {
        std::optional<platform::PhotoAsset> added;
        platform::PhotoLibrary::shared().performChangesCreatingImageAsset(
            bytes, QString(), traits, [&added](std::optional<platform::PhotoAsset> asset, QString) { added = asset; });
        clock().runAll();
        EXPECT_TRUE(added.has_value());
        return added.value_or(platform::PhotoAsset());
    }

    // `count` photos, numbered 0 (oldest) on; returns their identifiers.
    QStringList addNumbered(int count, int from = 0)
    {
        QStringList identifiers;
        // The range starts at `from`: addNumbered(5, 200) adds the numbers 200 to 204, whose
        // colours differ from those of an earlier batch.
        for (int n = from; n < from + count; ++n)
            identifiers.append(add(gps_exif::jpeg(numbered(n))).identifier);
        return identifiers;
    }

    QByteArray located(int n)
    {
        // EXIF writes degrees, minutes and seconds as fractions: 48, 51 and 2400/100 = 24 seconds
        // north make about 48.857, and 2 degrees 21 minutes east make 2.35.
        return gps_exif::withGps(gps_exif::jpeg(numbered(n)), "48/1 51/1 2400/100", "N", "2/1 21/1 0/1", "E");
    }

    PDLCustomImagePicker* present()
    {
        PDLCustomImagePicker* picker = PDLCustomImagePicker::presentOver(host.get(), &delegate);
        // Set before settling, so the delegate can already judge the picker while the first page
        // is read.
        delegate.picker = picker;
        settle();
        return picker;
    }

    // Reads the picker's list, not its cells, in the order the grid shows it.
    static QStringList shown(const PDLCustomImagePicker& picker)
    {
        QStringList identifiers;
        for (const platform::PhotoAsset& asset : picker.assets)
            identifiers.append(asset.identifier);
        return identifiers;
    }

    // Compares class names, because a dismissed screen may already be deleted when the test asks.
    bool dismissed(const QString& className) const
    {
        for (const auto& record : recorder.dismissals)
            if (record.className == className)
                return true;
        return false;
    }

    std::unique_ptr<QWidget> host;
    platform::ui::PresentationRecorder recorder{true};
    platform::ui::ActionSheetRecorder alerts;
    RecordingDelegate delegate;
};

} // namespace photo_grid_test
