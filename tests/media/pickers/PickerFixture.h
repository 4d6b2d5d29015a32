// What the picker tests share: services on the virtual clock, an authorized
// photo library under the test's own root, a host window to present over and
// small helpers that make pictures, videos and library assets.
#pragma once

#include "platform/Services.h"
#include "platform/files/Folders.h"
#include "platform/media/VideoWriter.h"
#include "platform/photos/PhotoLibrary.h"
#include "platform/ui/Presenter.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace picker_test {

// The format has no alpha channel, so every picture made here is opaque.
inline QImage solid(QColor colour, int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// The library's callbacks arrive through the virtual clock. The helpers that add assets therefore
// run it until it is empty, which also runs whatever else a test has queued.
class PickerTest : public testing_support::ServicesTest {
protected:
    void SetUp() override
    {
        // Drops any library left by an earlier test, so that no assets carry over into this one.
        platform::PhotoLibrary::resetShared();
        platform::PhotoLibrary::shared().setAuthorizationStatus(platform::PhotoAuthorizationStatus::authorized);
        host = std::make_unique<QWidget>();
        // Larger than the 1500 by 1200 sheet that present() asks for, so the sheet has room for
        // its preferred size.
        host->resize(1600, 1300);
        host->show();
    }
    void TearDown() override
    {
        // The screens' host goes first; the clock then finishes what they left queued while the
        // library is still there, and only after that is the library dropped.
        host.reset();
        clock().runAll();
        platform::PhotoLibrary::resetShared();
    }

    QString folder(const QString& name)
    {
        const QString path = services().folders().documents() + QLatin1Char('/') + name;
        // mkpath also creates missing parents and accepts an existing folder, so asking twice for
        // one name gives the same path.
        QDir().mkpath(path);
        return path;
    }

    QString writeFile(const QString& path, const QByteArray& bytes)
    {
        // Opening for writing empties an existing file but creates no folders. The data is on disk
        // when the function returns, since the file closes on leaving it.
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    void addPhoto(const QImage& image)
    {
        bool added = false;
        platform::PhotoLibrary::shared().performChangesCreatingAsset(
            image, [&added](std::optional<platform::PhotoAsset> asset, QString) { added = asset.has_value(); });
        clock().runAll();
        // A failed assertion leaves only this helper; the calling test is marked as failed but
        // goes on.
        ASSERT_TRUE(added);
    }

    // A short H.264 video of `frames` solid frames.
    QString writeVideo(const QString& path, QSize size, int frames, int frameRate = 10)
    {
        platform::media::VideoWriter writer;
        EXPECT_TRUE(writer.open(path, size.width(), size.height(), frameRate)) << writer.errorString().toStdString();
        // Even frames are red and odd ones blue. Three frames at the default rate of 10 a second
        // make a video of 0.3 s.
        for (int i = 0; i < frames; ++i)
            EXPECT_TRUE(writer.append(solid(i % 2 ? Qt::blue : Qt::red, size.width(), size.height())
                                          .convertToFormat(QImage::Format_ARGB32_Premultiplied),
                                      i));
        // The file is complete only after finish(), so this has to come before the path is handed
        // out.
        EXPECT_TRUE(writer.finish()) << writer.errorString().toStdString();
        return path;
    }

    void addVideo(const QString& path)
    {
        bool added = false;
        platform::PhotoLibrary::shared().performChangesCreatingVideoAsset(
            path, [&added](std::optional<platform::PhotoAsset> asset, QString) { added = asset.has_value(); });
        clock().runAll();
        ASSERT_TRUE(added);
    }

    void present(QWidget* screen)
    {
        platform::ui::PresentationOptions options;
        options.style = platform::ui::PresentationStyle::formSheet;
        options.preferredContentSize = QSize(1500, 1200);
        // Without an animation the screen is in place at once, so tests can click it without first
        // running the clock.
        options.animated = false;
        platform::ui::Presenter::present(screen, host.get(), options);
    }

    std::unique_ptr<QWidget> host;
};

} // namespace picker_test
