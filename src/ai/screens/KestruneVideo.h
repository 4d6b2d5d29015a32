// The image-to-video screen. This first form holds what other screens hand
// it: whether it shows its close button, and a start image, which it turns
// down while its own video job is pending or running so that the job's
// picture stays on screen. The job flow, the prompt and the player come with
// the complete screen.
#pragma once

#include "ai/image/StandInScreen.h"

#include <QImage>

class QLabel;
class QPushButton;

class KestruneVideo : public StandInScreen {
    Q_OBJECT
public:
    explicit KestruneVideo(QWidget* parent = nullptr);

    // Set by the presenter before the screen shows.
    bool showCloseButton = false;
    // The current start image; null until one is loaded.
    QImage image;
    bool imageLoaded = false;

    // Hands the screen a start image unless the stored job status says a job
    // is under way ("PENDING", "RUNNING" or "Generating"); then it keeps the
    // image it has.
    void setImageIfIdle(const QImage& image);
    // Prepares the image on the main queue (a portrait picture is filled into
    // 768 × 1280, any other into 1280 × 768) and shows it.
    void setImage(const QImage& image);
    void onClose();

    QLabel* imageView = nullptr;
    QPushButton* closeButton = nullptr;

    // User-defaults key of the screen's own job status.
    static constexpr const char* generationStatusKey = "SESSION_VIDEO_GENERATION_STATUS";

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void showImage();
};
