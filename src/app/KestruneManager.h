// The application's coordinator: the menu state that decides which menu
// commands are available, the editor and the main window's split view, and
// the services that screens far from the editor need: projects from
// generated images and videos, file names for generated images, interface
// sounds, and the sidebar that follows the editor's state.
#pragma once

#include "app/MenuState.h"
#include "editor/MainViewState.h"

#include <QImage>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class MainViewController;
class PDLData;
class SplitViewController;

// The interface sounds; each is one AIFF resource ("<name>.aif").
enum class SoundType { defaultSound = 0, intro = 1, music = 2, magic = 3, analyze = 4 };

class KestruneManager {
public:
    static KestruneManager& shared();
    static void resetShared();

    MenuState menuState = MenuState::editMode;
    QPointer<MainViewController> mainViewController;
    QPointer<SplitViewController> splitViewController;

    // Sets the menu state and asks the main menu system to rebuild.
    void setMenuState(MenuState state);

    // Writes a new project package for a generated image (or video) without
    // making it the editor's project; its path, or nothing when it could not
    // be written.
    std::optional<QString> createProject(const QImage& image, const QString& prompt, const QString& model);
    std::optional<QString> createProjectVideo(const QImage& image, const QString& prompt, const QString& model,
                                              const QString& videoFileName);
    // The name (without extension) a generated image is saved under.
    static QString imageFileName(const QString& prompt);
    // The thumbnail rule of project saves: fitted into 300 × 300 pixels.
    static QImage projectThumbnail(const QImage& image, double cornerRadius);

    // Plays an interface sound when sounds are on; a missing resource plays nothing.
    void playSound(SoundType type);
    // The resource name of a sound kind ("<name>.aif").
    static QString soundResourceName(SoundType type);
    // Starts playing the file at `path`, replacing the sound playing now;
    // false when no player could be made. Tests replace it.
    std::function<bool(const QString& path)> soundPlayer;

    // Hands a project's content record to the editor, when there is one.
    void loadProjectWithData(const PDLData& data);

    void updateSplitView(MainViewState state, GroupType group);
    void hideSidebar();

private:
    std::optional<QString> writeProject(const QImage& image, const QString& prompt, const QString& model,
                                        const QString& videoFileName);
};
