// What the screens below app/ ask of the application's coordinator: the menu
// state, interface sounds and projects made from generated pictures. app/
// installs its coordinator at start-up (and wherever a test makes one); until
// then a plain coordinator keeps the menu state, plays nothing and writes no
// project, so a screen runs in a test without the application around it.
#pragma once

#include "common/MenuState.h"
#include "common/SoundType.h"

#include <QImage>
#include <QString>

#include <optional>

class Coordinator {
public:
    Coordinator() = default;
    virtual ~Coordinator();
    Coordinator(const Coordinator&) = delete;
    Coordinator& operator=(const Coordinator&) = delete;

    // The coordinator in force: the installed one, else the plain one.
    static Coordinator& shared();
    // Makes `coordinator` the one in force; it is not owned and must stay
    // alive until replaced. nullptr goes back to a fresh plain coordinator.
    static void install(Coordinator* coordinator);

    // What stands in front of the editor. Screens that need no menu rebuild
    // set it directly.
    MenuState menuState = MenuState::editMode;

    // Sets the menu state; the application's coordinator also rebuilds the menus.
    virtual void setMenuState(MenuState state) { menuState = state; }

    // Plays an interface sound when sounds are on.
    virtual void playSound(SoundType type) { (void)type; }

    // Writes a new project package for a generated image (or video) without
    // making it the editor's project; its path, or nothing when it could not
    // be written.
    virtual std::optional<QString> createProject(const QImage& image, const QString& prompt, const QString& model)
    {
        (void)image, (void)prompt, (void)model;
        return std::nullopt;
    }
    virtual std::optional<QString> createProjectVideo(const QImage& image, const QString& prompt,
                                                      const QString& model, const QString& videoFileName)
    {
        (void)image, (void)prompt, (void)model, (void)videoFileName;
        return std::nullopt;
    }
};
