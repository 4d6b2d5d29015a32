// Loading a library photo in the background while its owner goes away: the
// worker shares nothing with the depth object, and a result that comes back
// after the owner destroyed it is dropped without touching it.
#include "platform/vision/PDLDepthData.h"

#include "support/TestEnvironment.h"

#include <QFile>
#include <QImage>

#include <cstring>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

namespace {

class CountingDepthDelegate final : public PDLDepthDataDelegate {
public:
    void imageSelectionCancelled() override {}
    void singleImageSelected(const QImage&, const QVariantMap&, bool) override { ++delivered; }
    void singleImageSelectedNew(const QImage&, const QVariantMap&, bool) override {}
    void setNewImageMetaData(const QVariantMap&) override {}
    void setNewImage(const QImage&, const QImage&, QPointF, float, const QImage&) override { ++delivered; }
    void setIsFavorite(bool) override {}
    void updatePhotoAsset(const QString&) override {}
    void setDepthMetadata(const QVariantMap&) override {}
    void setMatteImage(const QImage&) override {}
    int delivered = 0;
};

class DepthLoadOwnershipTest : public testing_support::ServicesTest {
protected:
    QString writePhoto()
    {
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(QColor(90, 140, 60));
        const QString path = env.root() + QStringLiteral("/library-photo.jpg");
        EXPECT_TRUE(image.save(path, "JPEG"));
        return path;
    }
};

TEST_F(DepthLoadOwnershipTest, AnOwnerDestroyedDuringALoadIsNeverTouched)
{
    const QString path = writePhoto();
    CountingDepthDelegate delegate;
    int alerts = 0;

    // The same loads with the owner kept, then with the owner destroyed while
    // they are queued: only the first may reach the delegate.
    for (const bool destroyOwner : {false, true}) {
        SCOPED_TRACE(destroyOwner ? "owner destroyed" : "owner kept");
        delegate.delivered = 0;
        alerts = 0;
        auto owner = std::make_unique<PDLDepthData>();
        owner->delegate = &delegate;
        owner->alertPresenter = [&](const QString&, const QString&, const QString&) { ++alerts; };
        owner->returnAsset(path, 16);
        owner->returnAsset(env.root() + QStringLiteral("/missing.jpg"));
        if (destroyOwner) {
            owner.reset();
            // Something else takes the freed memory, as it would in the
            // program: a load that still used the old object would find
            // garbage where its delegate and fields were.
            std::vector<std::unique_ptr<char[]>> filler;
            for (int i = 0; i < 64; ++i) {
                filler.push_back(std::make_unique<char[]>(sizeof(PDLDepthData)));
                std::memset(filler.back().get(), 0xA5, sizeof(PDLDepthData));
            }
            clock().runAll();
        } else {
            clock().runAll();
        }
        EXPECT_EQ(delegate.delivered, destroyOwner ? 0 : 1);
        EXPECT_EQ(alerts, destroyOwner ? 0 : 1);
    }
}

} // namespace
