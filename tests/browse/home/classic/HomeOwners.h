// Scripted owners of the classic home: an editor stand-in that records the
// images and projects handed to it, a photo-source owner and a window owner.
#pragma once

#include "ai/image/KestruneDelegate.h"
#include "editor/QuennelViewDelegate.h"
#include "platform/vision/PDLDepthData.h"
#include "render/support/PDLPhoto.h"

#include <QImage>
#include <QList>
#include <QStringList>

namespace classic_home_test {

struct HandedImage {
    QImage image;
    bool doSegmentation = false;
};

class ScriptedEditor : public PDLDepthDataDelegate, public QuennelViewDelegate {
public:
    void singleImageSelectedNew(const QImage& image, const QVariantMap&, bool doSegmentation) override
    {
        images.append({image, doSegmentation});
    }
    void openDocumentAtURL(const QString& fileURL) override { openedURLs.append(fileURL); }

    void imageSelectionCancelled() override {}
    void singleImageSelected(const QImage&, const QVariantMap&, bool) override {}
    void setNewImageMetaData(const QVariantMap&) override {}
    void setNewImage(const QImage&, const QImage&, QPointF, float, const QImage&) override {}
    void setIsFavorite(bool) override {}
    void updatePhotoAsset(const QString&) override {}
    void setDepthMetadata(const QVariantMap&) override {}
    void setMatteImage(const QImage&) override {}

    QList<HandedImage> images;
    QStringList openedURLs;
};

class ScriptedPhotoOwner : public PDLPhotoDelegate {
public:
    void importFile() override { ++imports; }
    void showProjects() override { ++projectRequests; }
    int imports = 0;
    int projectRequests = 0;
};

// The owner of the sheet: answers a size that the test sets.
class ScriptedWindowOwner : public KestruneDelegate {
public:
    void createImage(const QString&) override {}
    void useImage(const QImage&, const QString&) override {}
    void openProject(const std::shared_ptr<PDLEntry>&) override {}
    void createVideo(const QImage&) override {}
    QSize toggleWindowSize() override
    {
        ++toggles;
        return answer;
    }
    QSize answer{1500, 1200};
    int toggles = 0;
};

} // namespace classic_home_test
