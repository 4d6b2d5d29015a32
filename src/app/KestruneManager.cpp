#include "app/KestruneManager.h"

#include "app/AppDelegate.h"
#include "app/MainMenuSystem.h"
#include "app/QuennelViewController.h"
#include "common/ImageHelpers.h"
#include "common/StringHelpers.h"
#include "editor/MainViewController.h"
#include "model/OEImageProperties.h"
#include "model/SessionManager.h"
#include "platform/log/Log.h"
#include "platform/resources/Resources.h"
#include "platform/ui/VideoSurface.h"
#include "storage/DocumentManager.h"
#include "storage/PDLData.h"
#include "storage/PDLMetadata.h"

#include <QAudioDevice>
#include <QCoreApplication>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QPointer>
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
// The player takes an audio output only while the machine has an output
// device and follows the devices as they come and go: an output made on a
// machine without one crashes the media backend's render thread.
QPointer<QMediaPlayer>& currentSound()
{
    static QPointer<QMediaPlayer> player;
    return player;
}

} // namespace

KestruneManager& KestruneManager::shared()
{
    if (!instance()) {
        auto manager = std::make_unique<KestruneManager>();
        // What the screens set before the coordinator existed stays in force.
        Coordinator& plainCoordinator = Coordinator::shared();
        manager->menuState = plainCoordinator.menuState;
        EditorHost& plainHost = EditorHost::shared();
        manager->mainViewController = plainHost.mainViewController;
        manager->splitViewController = plainHost.splitViewController;
        instance() = std::move(manager);
        Coordinator::install(instance().get());
        EditorHost::install(instance().get());
    }
    return *instance();
}

void KestruneManager::resetShared()
{
    Coordinator::install(nullptr);
    EditorHost::install(nullptr);
    instance().reset();
    shared();
}

KestruneManager::~KestruneManager() = default;

void KestruneManager::setMenuState(MenuState state)
{
    menuState = state;
    MainMenuSystem::main().setNeedsRebuild();
}

// Projects ---------------------------------------------------------------------------

QImage KestruneManager::projectThumbnail(const QImage& image, double cornerRadius)
{
    return ::projectThumbnail(image, cornerRadius);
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

bool KestruneManager::playSoundFile(const QString& path)
{
    if (!QCoreApplication::instance())
        return false;
    QPointer<QMediaPlayer>& player = currentSound();
    if (player) {
        player->stop();
        player->deleteLater();
        player = nullptr;
    }
    // With nowhere to play to, the sound is left unplayed.
    if (QMediaDevices::audioOutputs().isEmpty())
        return false;
    player = new QMediaPlayer(QCoreApplication::instance());
    platform::ui::attachAudioWhenPresent(player);
    QObject::connect(player, &QMediaPlayer::errorOccurred, player,
                     [](QMediaPlayer::Error, const QString& message) { platform::debugLog(message); });
    player->setSource(QUrl::fromLocalFile(path));
    player->play();
    return true;
}

void KestruneManager::playSound(SoundType type)
{
    if (!SessionManager::shared().defaultPlaySounds)
        return;
    const QString path = platform::Resources::shared().path(soundResourceName(type));
    if (path.isEmpty())
        return;
    const bool started = soundPlayer ? soundPlayer(path) : playSoundFile(path);
    if (!started)
        platform::debugLog(QStringLiteral("The sound %1 could not be played").arg(path));
}

// Editor ---------------------------------------------------------------------------------

void KestruneManager::editorDidLoad(MainViewController* editor)
{
    if (AppDelegate* app = AppDelegate::shared())
        app->mvc = editor;
}

void KestruneManager::editorWillBeDestroyed(MainViewController* editor)
{
    AppDelegate* app = AppDelegate::shared();
    if (app && app->mvc == editor)
        app->mvc = nullptr;
}

void KestruneManager::presentTabBar(MainViewController* editor) { QuennelViewController::presentOver(editor); }
