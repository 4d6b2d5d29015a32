// The application's coordinator: the menu state that decides which menu
// commands are available, the editor and the main window's split view, and
// the services that screens far from the editor need: projects from
// generated images and videos, file names for generated images, interface
// sounds, and the sidebar that follows the editor's state. The screens below
// app/ reach it through the two interfaces it implements, Coordinator
// (common/) and EditorHost (editor/); `shared()` installs it as both.
#pragma once

#include "common/Coordinator.h"
#include "common/MenuState.h"
#include "common/SoundType.h"
#include "editor/EditorHost.h"

#include <QImage>
#include <QString>

#include <functional>
#include <optional>

class PDLData;

class KestruneManager final : public Coordinator, public EditorHost {
public:
    // The coordinator, made and installed on first use; it takes over the
    // menu state, editor and split view the plain ones were given before.
    static KestruneManager& shared();
    // A fresh coordinator in place of the one before, installed at once.
    static void resetShared();

    ~KestruneManager() override;

    // Sets the menu state and asks the main menu system to rebuild.
    void setMenuState(MenuState state) override;

    std::optional<QString> createProject(const QImage& image, const QString& prompt, const QString& model) override;
    std::optional<QString> createProjectVideo(const QImage& image, const QString& prompt, const QString& model,
                                              const QString& videoFileName) override;
    // The name (without extension) a generated image is saved under.
    static QString imageFileName(const QString& prompt);
    // The thumbnail rule of project saves: fitted into 300 × 300 pixels.
    static QImage projectThumbnail(const QImage& image, double cornerRadius);

    // Plays an interface sound when sounds are on; a missing resource plays nothing.
    void playSound(SoundType type) override;
    // The resource name of a sound kind ("<name>.aif").
    static QString soundResourceName(SoundType type);
    // Starts playing the file at `path`, replacing the sound playing now;
    // false when no player could be made. Tests replace it; empty, the
    // real player below plays.
    std::function<bool(const QString& path)> soundPlayer;
    // The real player: starts the file on the machine's default audio output
    // and cuts off the sound playing now; false, and nothing made, while the
    // machine has no audio output device.
    static bool playSoundFile(const QString& path);

    // Hands a project's content record to the editor, when there is one.
    void loadProjectWithData(const PDLData& data);

    // EditorHost: the application delegate's editor follows the editor's
    // load and destruction; the tab bar opens over the editor.
    void editorDidLoad(MainViewController* editor) override;
    void editorWillBeDestroyed(MainViewController* editor) override;
    void presentTabBar(MainViewController* editor) override;

private:
    std::optional<QString> writeProject(const QImage& image, const QString& prompt, const QString& model,
                                        const QString& videoFileName);
};
