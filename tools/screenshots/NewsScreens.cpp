// The what's-new sheet with a fetched news text, at the small popup size, on
// the tablet idiom (the square, rounded introduction video).
#include "ScreenRegistry.h"

#include "settings/CloudManager.h"
#include "settings/NewsViewController.h"

namespace screenshots {

void registerNewsScreens(ScreenRegistry& registry)
{
    registry.registerScreen(
        QStringLiteral("whats-new"),
        [](ScreenContext&) -> std::unique_ptr<QWidget> {
            // The media backend the program itself chooses at start-up.
            if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND"))
                qputenv("QT_MEDIA_BACKEND", "ffmpeg");
            CloudManager::shared().newsDescription = QStringLiteral(
                "Video presets are here: turn any picture into a short clip with one of twenty looks, "
                "then add a generated sound to it. Tap to read more.");
            CloudManager::shared().newsUrl = QStringLiteral("https://news.example.org/video-presets");
            return std::make_unique<NewsViewController>();
        },
        QSize(700, 890), 1.5);
}

} // namespace screenshots
