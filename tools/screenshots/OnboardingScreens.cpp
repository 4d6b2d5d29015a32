// The onboarding introduction on each of its pages, and the info, demo-video,
// tutorial, help and welcome-video screens, each at the 700 × 890 sheet size.
#include "ScreenRegistry.h"

#include "settings/InfoViewController.h"
#include "settings/PDLHelpViewController.h"
#include "settings/TutorialViewController.h"
#include "settings/VideoViewController.h"
#include "settings/WelcomeViewController.h"
#include "settings/onboarding/OnboardPager.h"
#include "settings/onboarding/OnboardingViewController.h"

#include "platform/dispatch/Dispatch.h"

#include <QPointer>

namespace screenshots {

namespace {

constexpr QSize sheet(700, 890);

// The introduction on page `page` (0 … 2), moved there once it is on screen.
std::unique_ptr<QWidget> onboardingPage(int page)
{
    auto screen = std::make_unique<OnboardingViewController>();
    QPointer<OnboardingViewController> guard(screen.get());
    platform::Dispatch::mainAfter(0.2, [guard, page] {
        if (guard)
            guard->onboardPager->goToPage(page, false);
    });
    return screen;
}

void useFfmpegPlayer()
{
    // The media backend the program itself chooses at start-up.
    if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND"))
        qputenv("QT_MEDIA_BACKEND", "ffmpeg");
}

} // namespace

void registerOnboardingScreens(ScreenRegistry& registry)
{
    for (int page = 0; page < 3; ++page)
        registry.registerScreen(QStringLiteral("onboarding-page%1").arg(page + 1),
                                [page](ScreenContext&) { return onboardingPage(page); }, sheet, 0.6);
    registry.registerScreen(QStringLiteral("info"), [](ScreenContext&) -> std::unique_ptr<QWidget> {
        return std::make_unique<InfoViewController>();
    }, sheet);
    registry.registerScreen(QStringLiteral("info-demo-videos"), [](ScreenContext&) -> std::unique_ptr<QWidget> {
        useFfmpegPlayer();
        return std::make_unique<VideoViewController>();
    }, sheet, 1.5);
    registry.registerScreen(QStringLiteral("info-tutorial"), [](ScreenContext&) -> std::unique_ptr<QWidget> {
        useFfmpegPlayer();
        return std::make_unique<TutorialViewController>();
    }, sheet, 1.5);
    // The welcome video as the settings screen shows it again.
    registry.registerScreen(QStringLiteral("welcome-video"), [](ScreenContext&) -> std::unique_ptr<QWidget> {
        useFfmpegPlayer();
        return std::make_unique<WelcomeViewController>();
    }, sheet, 1.5);
    registry.registerScreen(QStringLiteral("info-help"), [](ScreenContext&) -> std::unique_ptr<QWidget> {
        return std::make_unique<PDLHelpViewController>();
    }, sheet);
}

} // namespace screenshots
