// Journeys against the fake backend on 127.0.0.1: the program is pointed at
// it before it starts, and waits for its answers in real time. The hands of
// these journeys: tabs of a tab strip, buttons by their title, pages
// scrolled with the wheel, pictures picked from the photo library.
#pragma once

#include "journeys/Journey.h"

#include "FakeBackend.h"
#include "FakeRecords.h"
#include "app/AppWindow.h"
#include "app/KestruneManager.h"
#include "browse/home/ProjectsGrid.h"
#include "platform/Services.h"
#include "platform/files/Folders.h"
#include "platform/photos/PhotoLibrary.h"
#include "platform/settings/Settings.h"
#include "platform/ui/PhotoLibraryGrid.h"
#include "platform/ui/Presenter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>

#include <functional>

namespace journey {

class BackendJourney : public JourneyTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(backend.start());
        // The records the backend's own program starts with (news, the
        // published gallery, an ad).
        ASSERT_TRUE(fake_backend::demo_records::add(backend));
        for (const auto& [key, value] : backend.settings())
            services().settings().set(key, value);
        JourneyTest::SetUp();
    }

    // Runs the program until `done` holds: the backend answers in real time,
    // so the event loop waits for its replies a little while the program's
    // clock moves on (about as fast as a real one, so the program's request
    // time limits keep their meaning). False after `realSeconds`.
    bool settleUntil(const std::function<bool()>& done, int realSeconds = 40)
    {
        QDeadlineTimer deadline(realSeconds * 1000);
        while (!done()) {
            if (deadline.hasExpired())
                return false;
            QEventLoop wait;
            QTimer::singleShot(40, &wait, &QEventLoop::quit);
            wait.exec();
            settle(0.05);
        }
        return true;
    }

    int projectPackages()
    {
        return int(QDir(env.services().folders().documents())
                       .entryList({QStringLiteral("*.vlm")}, QDir::Dirs | QDir::Files)
                       .size());
    }

    // The class of the screen on top of the window, or empty.
    QString topmostScreen() const
    {
        QWidget* top = platform::ui::Presenter::topmostPresented(&window());
        return top ? QString::fromLatin1(top->metaObject()->className()) : QString();
    }

    // Clicks the tab titled `title` of the reachable tab strip.
    void clickTab(const QString& title)
    {
        for (QTabBar* bar : window().findChildren<QTabBar*>()) {
            if (!bar->isVisible())
                continue;
            for (int index = 0; index < bar->count(); ++index)
                if (bar->tabText(index) == title) {
                    clickWidget(bar, bar->tabRect(index).center());
                    return;
                }
        }
        ADD_FAILURE() << "no tab \"" << title.toStdString() << "\" shows";
    }

    // The reachable projects grid of the PROJECTS tab, or none.
    ProjectsGrid* projectsGrid() const
    {
        for (ProjectsGrid* grid : window().findChildren<ProjectsGrid*>())
            if (grid->isVisible())
                return grid;
        return nullptr;
    }

    // Clicks the reachable button titled `title` (a screen's title may show
    // the same word as its create button).
    void clickButton(const QString& title)
    {
        for (QAbstractButton* button : window().findChildren<QAbstractButton*>()) {
            if (!button->isVisible() || button->text().remove(QLatin1Char('&')).trimmed() != title)
                continue;
            const QRect area = rectInWindow(button).intersected(window().rect());
            if (area.isEmpty())
                continue;
            QWidget* atPoint = window().childAt(area.center());
            if (atPoint == button || button->isAncestorOf(atPoint)) {
                clickWidget(button);
                return;
            }
        }
        ADD_FAILURE() << "no reachable button \"" << title.toStdString() << "\"";
    }

    // Scrolls the page of the screen on top with the wheel until `label` shows.
    void scrollTo(const QString& label)
    {
        QWidget* top = platform::ui::Presenter::topmostPresented(&window());
        if (!top)
            return;
        const QPoint centre = rectInWindow(top).center();
        for (int turn = 0; turn < 15 && !findReachable(label); ++turn)
            wheel(centre, -120);
        for (int turn = 0; turn < 15 && !findReachable(label); ++turn)
            wheel(centre, 120);
    }

    void clickPromptAndType(const QString& prompt)
    {
        scrollTo(QStringLiteral("Prompt"));
        click(QStringLiteral("Prompt"));
        // A fresh screen may hold a prompt of its own: replace it.
        key(Qt::Key_A, Qt::ControlModifier);
        type(prompt);
    }

    // A picture in the photo library, as one saved before would be there:
    // a field with a patch in its middle, newest of all.
    void addLibraryPicture(QColor field = QColor(40, 90, 160), QColor patch = QColor(230, 180, 40))
    {
        QImage picture(1200, 800, QImage::Format_RGB32);
        QPainter painter(&picture);
        painter.fillRect(picture.rect(), field);
        painter.fillRect(QRect(300, 200, 600, 400), patch);
        painter.end();
        bool added = false;
        // Access was granted when the picture was saved.
        platform::PhotoLibrary::shared().setAuthorizationStatus(platform::PhotoAuthorizationStatus::authorized);
        platform::PhotoLibrary::shared().performChangesCreatingAsset(
            picture, [&added](std::optional<platform::PhotoAsset> asset, QString) { added = asset.has_value(); });
        ASSERT_TRUE(settleUntil([&] { return added; }, 10)) << "the photo library took no picture";
    }

    // A photo the user keeps in a folder of their own: a field with a patch
    // in its middle, 1200 × 800.
    QString photoOnDisk(const QString& name, QColor field, QColor patch)
    {
        const QString folder = QDir(env.root()).filePath(QStringLiteral("Photos"));
        QDir().mkpath(folder);
        QImage picture(1200, 800, QImage::Format_RGB32);
        QPainter painter(&picture);
        painter.fillRect(picture.rect(), field);
        painter.fillRect(QRect(300, 200, 600, 400), patch);
        painter.end();
        const QString path = QDir(folder).filePath(name);
        EXPECT_TRUE(picture.save(path));
        return path;
    }

    // In the picker on top: its Files tab, the path typed into the file
    // dialog's name field, and Return.
    void pickFile(const QString& path)
    {
        ASSERT_NE(platform::ui::Presenter::topmostPresented(&window()), nullptr) << "no picker shows";
        QLineEdit* name = openFilesTab();
        ASSERT_NE(name, nullptr) << "the picker (" << topmostScreen().toStdString()
                                 << ") offers no Files tab with a file dialog";
        ASSERT_TRUE(name->isVisible());
        clickWidget(name);
        type(path);
        key(Qt::Key_Return);
        settle(1.0);
    }

    // The file dialog's name field in the picker on top, after a click on
    // its Files tab.
    QLineEdit* openFilesTab()
    {
        QWidget* top = platform::ui::Presenter::topmostPresented(&window());
        if (!top)
            return nullptr;
        for (QTabBar* bar : top->findChildren<QTabBar*>())
            if (bar->isVisible())
                for (int index = 0; index < bar->count(); ++index)
                    if (bar->tabText(index) == QLatin1String("Files"))
                        clickWidget(bar, bar->tabRect(index).center());
        settle(0.5);
        for (QFileDialog* dialog : top->findChildren<QFileDialog*>())
            if (dialog->isVisible())
                return dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        return nullptr;
    }

    // Picks the newest picture of the photo library in the picker on top.
    void pickLibraryPicture()
    {
        platform::ui::PhotoLibraryGrid* shown = nullptr;
        ASSERT_TRUE(settleUntil(
            [&] {
                for (auto* grid : window().findChildren<platform::ui::PhotoLibraryGrid*>())
                    if (grid->isVisible() && grid->tileButton(0) && grid->tileButton(0)->isVisible())
                        shown = grid;
                return shown != nullptr;
            },
            10))
            << "no photo grid shows the library's picture (on top: " << topmostScreen().toStdString() << ")";
        clickWidget(shown->tileButton(0));
        settle(1.0);
    }

    // The home sheet brought up from the editor's scene toolbar.
    void openHomeSheet()
    {
        reachSceneTool(QStringLiteral("Home"));
        click(QStringLiteral("Home"));
        settle(1.0);
    }

    // From the home sheet over the editor: its import area, then the
    // newest picture of the library; the editor shows it as a new project.
    void importNewestLibraryPicture()
    {
        const int before = projectPackages();
        click(QStringLiteral("Drop an Image or Click to Import"));
        settle(1.0);
        pickLibraryPicture();
        ASSERT_TRUE(settleUntil([&] { return projectPackages() > before; }, 10))
            << "the imported photo made no project (on top: " << topmostScreen().toStdString() << ")";
        settle(1.0);
    }

    // Create › Classic Home…; its what's-new sheet, shown once per
    // installation, is closed with its close button.
    void openClassicHome()
    {
        chooseMenu(QStringLiteral("Create"), QStringLiteral("Classic Home\u2026"));
        settle(1.5);
        if (topmostScreen() == QStringLiteral("NewsViewController")) {
            click(QStringLiteral("Close"));
            settle(0.5);
        }
        ASSERT_EQ(topmostScreen().toStdString(), "HomeProjectsViewController");
    }

    // The canvas of the mask editor on top, in erase mode, or none.
    QWidget* maskEditorCanvasToErase()
    {
        if (topmostScreen() != QStringLiteral("KestruneImageEdit"))
            return nullptr;
        clickButton(QStringLiteral("Erase"));
        QWidget* top = platform::ui::Presenter::topmostPresented(&window());
        for (QWidget* widget : window().findChildren<QWidget*>(QStringLiteral("imageContainerView")))
            if (widget->isVisible() && top && top->isAncestorOf(widget))
                return widget;
        return nullptr;
    }

    QString promptText() const
    {
        QWidget* top = platform::ui::Presenter::topmostPresented(&window());
        for (auto* edit : top ? top->findChildren<QPlainTextEdit*>() : QList<QPlainTextEdit*>())
            if (edit->accessibleName() == QLatin1String("Prompt"))
                return edit->toPlainText();
        return {};
    }

    fake_backend::FakeBackend backend;
};

} // namespace journey
