// A new background behind a person: the imported picture is segmented (the
// background made transparent), the cut-out can be refined in the mask
// editor, and the image edit service paints the background the prompt
// describes. The result opens in the edit-result viewer.
//
// A segmentation mask applies only to the import it was made for, and only
// until the mask editor has returned a cut-out of its own.
#pragma once

#include "ai/edit/ImageEditScreen.h"
#include "platform/vision/PDLVision.h"

#include <memory>

class SegmentationModel;

class KestrunePortrait : public ImageEditScreen, public PDLVisionDelegate {
    Q_OBJECT
public:
    static const char* const startText;
    // Seconds after load before the segmentation model loads.
    static constexpr double modelLoadDelay = 1.0;

    // Segments with the model in force.
    explicit KestrunePortrait(QWidget* parent = nullptr);
    // Segments with `model` (none: imports stay uncut).
    KestrunePortrait(std::unique_ptr<SegmentationModel> model, QWidget* parent = nullptr);
    ~KestrunePortrait() override;

    static QStringList busyTitles();

    // The inset toggle: off at first; see `ImageEditScreen::addInsetButton`.
    bool insetMode = false;
    QPushButton* insetButton = nullptr;
    void onInset();

    PDLVision& pdlVision() { return *pdlVision_; }

    // The picture without its background: `picture`'s pixels kept only where
    // `mask` is transparent (source-out), at the picture's size.
    static QImage cutOut(const QImage& picture, const QImage& mask);

    void setImportedImage(const QImage& picture) override;
    void imageEditDidFinish(const QImage& snapshot, const QImage& mask) override;
    // The segmentation's background mask of the import in progress.
    void segmentationComplete(const QImage& mask) override;

protected:
    void viewDidLoad() override;

private:
    std::unique_ptr<PDLVision> pdlVision_;
    // The import a running segmentation was started for; cleared when the
    // mask editor returns a cut-out, so a late mask changes nothing.
    qint64 segmentedImport_ = 0;
    qint64 importCount_ = 0;
};
