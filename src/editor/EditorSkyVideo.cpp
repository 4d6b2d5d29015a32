// The sky video of a sky element: its player, its slider and its frames.
#include "editor/MainViewController.h"

#include "platform/log/Log.h"
#include "widgets/feedback/helpers/PDLSlider.h"

void MainViewController::setupSkyVideo(ElementView*, const QString& videoName)
{
    // No video reader yet: the sky shows its still picture.
    platform::debugLog(QStringLiteral("sky video %1 not loaded").arg(videoName));
    if (skyVideoSlider)
        skyVideoSlider->hide();
}

void MainViewController::stepSkyVideo(SkyVideoStep) {}
