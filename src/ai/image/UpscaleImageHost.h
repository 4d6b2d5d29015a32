// The before/after viewer that the upscale screen presents: it holds the
// upscaled picture, its prompt and the picture the upscale started from,
// hosts `UpscaleImageView`, and saves the upscaled picture to a file of the
// user's choice. It reports to no delegate.
#pragma once

#include "ai/image/ResultSaving.h"

#include <QImage>
#include <QString>
#include <QWidget>

#include <optional>

class UpscaleImageView;

class UpscaleImageHost : public QWidget {
    Q_OBJECT
public:
    explicit UpscaleImageHost(QImage image = {}, QString prompt = {}, std::optional<QImage> image0 = std::nullopt,
                              QWidget* parent = nullptr);

    // Set before the host is shown.
    QImage image;
    QString prompt;
    std::optional<QImage> image0;

    // The file-name stem of the latest save.
    QString prompt_path;
    // The save flow; its `hud2` is the HUD of the latest save.
    ResultFileSaving saving;

    // Builds the view from the fields once (the first showing does it).
    void loadViewIfNeeded();
    // Null before the view is built.
    UpscaleImageView* view() const { return view_; }

    // Offers `picture` as a PNG file named from the prompt.
    void saveImageToMac(const QImage& picture);
    void updatePromptPath();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void viewDidLoad();

    UpscaleImageView* view_ = nullptr;
};
