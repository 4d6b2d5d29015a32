#include "app/KestruneManager.h"

#include "app/MainMenuSystem.h"
#include "app/SplitViewController.h"
#include "common/StringHelpers.h"
#include "editor/MainViewController.h"
#include "editor/panels/SidebarPanels.h"
#include "model/OEImageProperties.h"
#include "model/SessionManager.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/log/Log.h"
#include "platform/resources/Resources.h"
#include "platform/ui/DeviceIdiom.h"
#include "storage/DocumentManager.h"
#include "storage/PDLData.h"
#include "storage/PDLMetadata.h"

#include <QAudioOutput>
#include <QCoreApplication>
#include <QMediaPlayer>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QUrl>
#include <QUuid>

#include <memory>

namespace {

std::unique_ptr<KestruneManager>& instance()
{
    static std::unique_ptr<KestruneManager> manager;
    return manager;
}

// The one interface-sound player of the process; a new sound replaces it.
struct SoundPlayer {
    std::unique_ptr<QAudioOutput> output;
    std::unique_ptr<QMediaPlayer> player;
};

SoundPlayer& currentSound()
{
    static SoundPlayer sound;
    return sound;
}

bool playWithMultimedia(const QString& path)
{
    if (!QCoreApplication::instance())
        return false;
    SoundPlayer& sound = currentSound();
    sound.player.reset();
    sound.output = std::make_unique<QAudioOutput>();
    sound.player = std::make_unique<QMediaPlayer>();
    sound.player->setAudioOutput(sound.output.get());
    QObject::connect(sound.player.get(), &QMediaPlayer::errorOccurred, sound.player.get(),
                     [](QMediaPlayer::Error, const QString& message) { platform::debugLog(message); });
    sound.player->setSource(QUrl::fromLocalFile(path));
    sound.player->play();
    return true;
}

} // namespace

KestruneManager& KestruneManager::shared()
{
    if (!instance())
        instance() = std::make_unique<KestruneManager>();
    return *instance();
}

void KestruneManager::resetShared() { instance().reset(); }

void KestruneManager::setMenuState(MenuState state)
{
    menuState = state;
    MainMenuSystem::main().setNeedsRebuild();
}

// Projects ---------------------------------------------------------------------------

QImage KestruneManager::projectThumbnail(const QImage& image, double cornerRadius)
{
    if (image.isNull())
        return {};
    const QSize fitted = image.size().scaled(QSize(300, 300), Qt::KeepAspectRatio);
    QImage scaled = image.scaled(fitted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (cornerRadius <= 0)
        return scaled;
    QImage rounded(scaled.size(), QImage::Format_ARGB32_Premultiplied);
    rounded.fill(Qt::transparent);
    QPainter painter(&rounded);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rounded.rect()), cornerRadius, cornerRadius);
    painter.setClipPath(clip);
    painter.drawImage(0, 0, scaled);
    painter.end();
    return rounded;
}

std::optional<QString> KestruneManager::writeProject(const QImage& image, const QString& prompt, const QString& model,
                                                     const QString& videoFileName)
{
    auto data = std::make_shared<PDLData>(image);
    OEImageProperties properties;
    properties.prompt = prompt;
    properties.model = model;
    QString error;
    const QByteArray ipData = properties.toBinaryPlist(&error);
    if (!ipData.isEmpty())
        data->ipData = ipData;
    else
        platform::debugLog(QStringLiteral("createProject: image properties not encoded: ") + error);

    auto metadata = std::make_shared<PDLMetadata>(projectThumbnail(image, 0), prompt, videoFileName);
    DocumentManager& library = DocumentManager::sharedDocumentManager();
    const QString fileName = library.getDocFilename2();
    const QString url = library.getDocURL(fileName);
    if (!library.createNewObjectWithData3(data, metadata, url, fileName))
        return std::nullopt;
    return url;
}

std::optional<QString> KestruneManager::createProject(const QImage& image, const QString& prompt, const QString& model)
{
    return writeProject(image, prompt, model, QString());
}

std::optional<QString> KestruneManager::createProjectVideo(const QImage& image, const QString& prompt,
                                                           const QString& model, const QString& videoFileName)
{
    return writeProject(image, prompt, model, videoFileName);
}

QString KestruneManager::imageFileName(const QString& prompt)
{
    const QString uuid = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    if (prompt.isEmpty())
        return uuid;
    QString stem = prompt.left(40).trimmed();
    stem.remove(QLatin1Char('\''));
    return asciiSlug(stem) + uuid;
}

void KestruneManager::loadProjectWithData(const PDLData& data)
{
    if (MainViewController* editor = mainViewController)
        editor->openDocument(data);
}

// Sounds -------------------------------------------------------------------------------

QString KestruneManager::soundResourceName(SoundType type)
{
    switch (type) {
    case SoundType::intro: return QStringLiteral("intro.aif");
    case SoundType::music: return QStringLiteral("music.aif");
    case SoundType::magic: return QStringLiteral("magic.aif");
    case SoundType::analyze: return QStringLiteral("analyze.aif");
    case SoundType::defaultSound: break;
    }
    return QStringLiteral("defaultSound.aif");
}

void KestruneManager::playSound(SoundType type)
{
    if (!SessionManager::shared().defaultPlaySounds)
        return;
    const QString path = platform::Resources::shared().path(soundResourceName(type));
    if (path.isEmpty())
        return;
    const bool started = soundPlayer ? soundPlayer(path) : playWithMultimedia(path);
    if (!started)
        platform::debugLog(QStringLiteral("The sound %1 could not be played").arg(path));
}

// Sidebar --------------------------------------------------------------------------------

void KestruneManager::updateSplitView(MainViewState state, GroupType group)
{
    SplitViewController* split = splitViewController;
    MainViewController* editor = mainViewController;
    if (!split || !editor || platform::ui::currentIdiom() != platform::ui::DeviceIdiom::pad)
        return;
    switch (state) {
    case MainViewState::lensBlurMode:
        split->setViewController(editor->sidebar_lensblur.get(), SplitViewController::Column::primary);
        break;
    case MainViewState::adjustMode:
        split->setViewController(editor->sidebar_adjustments.get(), SplitViewController::Column::primary);
        break;
    default: {
        ElementsViewController* elements = editor->sidebar_elements.get();
        elements->groupType = group;
        elements->viewState = state;
        elements->reloadElements();
        split->setViewController(elements, SplitViewController::Column::primary);
        break;
    }
    }
}

void KestruneManager::hideSidebar()
{
    SplitViewController* split = splitViewController;
    if (!split)
        return;
    MainViewController* editor = mainViewController;
    if (editor && split->viewController(SplitViewController::Column::secondary) == editor) {
        editor->sidebarMode = false;
        QPointer<MainViewController> guarded(editor);
        platform::Dispatch::main([guarded] {
            if (!guarded)
                return;
            if (guarded->displayModeButton)
                guarded->displayModeButton->show();
            guarded->setViewState(MainViewState::sceneMode);
        });
    }
    split->hideColumn(SplitViewController::Column::primary);
}
