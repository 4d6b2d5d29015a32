// What the result-viewer tests share: fresh shared stores, a scripted export
// picker, an in-memory pasteboard, a window the viewers are presented over
// (recorded and shown), pictures whose halves tell them apart, and a look at
// the HUD a save puts over a viewer.
#pragma once

#include "ai/image/KestruneUser.h"
#include "app/KestruneManager.h"
#include "platform/files/Folders.h"
#include "platform/ui/DeviceIdiom.h"
#include "platform/ui/FilePicker.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/Presenter.h"
#include "platform/ui/ScriptedFilePicker.h"
#include "storage/DocumentManager.h"
#include "support/TestEnvironment.h"
#include "widgets/feedback/hud/PDLProgressHUD.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPainter>
#include <QRegularExpression>
#include <QWidget>

#include <memory>

namespace viewer_test {

// A picture of two colour halves, so a wrong or swapped picture shows.
inline QImage picture(int width, int height, QColor top, QColor bottom)
{
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.fillRect(QRect(0, 0, width, height / 2), top);
    painter.fillRect(QRect(0, height / 2, width, height - height / 2), bottom);
    return image;
}

// Splits a stem into what comes before its UUID and the UUID; false when it
// does not end in an upper-case UUID string.
inline bool splitStem(const QString& stem, QString* slug, QString* uuid = nullptr)
{
    static const QRegularExpression pattern(
        QStringLiteral("^(.*)([0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12})$"));
    const QRegularExpressionMatch match = pattern.match(stem);
    if (!match.hasMatch())
        return false;
    *slug = match.captured(1);
    if (uuid)
        *uuid = match.captured(2);
    return true;
}

class ViewerTest : public testing_support::ServicesTest {
protected:
    void SetUp() override
    {
        KestruneManager::resetShared();
        KestruneUser::resetShared();
        DocumentManager::resetShared();
        picker = std::make_shared<platform::ui::ScriptedFilePicker>();
        platform::ui::FilePicker::setOverride(picker);
        platform::ui::Pasteboard::setGeneralBackend(platform::ui::makeInMemoryPasteboardBackend());
        recorder = std::make_unique<platform::ui::PresentationRecorder>(true);
        idiom = std::make_unique<platform::ui::ScopedIdiomOverride>(platform::ui::DeviceIdiom::pad);
        window = std::make_unique<QWidget>();
        window->resize(1500, 1200);
        window->show();
    }
    void TearDown() override
    {
        window.reset();
        clock().runAll();
        idiom.reset();
        recorder.reset();
        platform::ui::Pasteboard::setGeneralBackend(nullptr);
        platform::ui::FilePicker::setOverride(nullptr);
        KestruneUser::resetShared();
        KestruneManager::resetShared();
        DocumentManager::resetShared();
    }

    // Presents `screen` over the window as the generative screens do: a
    // 1500 × 1200 form sheet, not animated.
    void present(QWidget* screen)
    {
        platform::ui::PresentationOptions options;
        options.style = platform::ui::PresentationStyle::formSheet;
        options.preferredContentSize = QSize(1500, 1200);
        options.animated = false;
        platform::ui::Presenter::present(screen, window.get(), options);
        clock().runAll();
        // Lets the layouts place the screen as the event loop would.
        QCoreApplication::sendPostedEvents();
    }

    // The HUD over `host` and its label text; empty when there is none (or
    // it is fully faded out).
    static QString hudText(QWidget* host)
    {
        PDLProgressHUD* hud = PDLProgressHUD::hudForView(host);
        if (!hud || hud->alpha() <= 0)
            return {};
        return hud->label->text();
    }

    QString documents() { return services().folders().documents(); }

    std::shared_ptr<platform::ui::ScriptedFilePicker> picker;
    std::unique_ptr<platform::ui::PresentationRecorder> recorder;
    std::unique_ptr<platform::ui::ScopedIdiomOverride> idiom;
    std::unique_ptr<QWidget> window;
};

} // namespace viewer_test
