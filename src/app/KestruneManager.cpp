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
#include "storage/DocumentManager.h"
#include "storage/PDLData.h"
#include "storage/PDLMetadata.h"

#include <QAudioOutput>
#include <QCoreApplication>
#include <QMediaPlayer>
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
