// The application's one top-level window: a dark main window whose content is
// one root screen at a time (the welcome screen, the split view or the editor).
// The window shows its root but does not own it.
#pragma once

#include <QColor>
#include <QPalette>
#include <QMainWindow>
#include <QPointer>

#include <optional>

class AppWindow : public QMainWindow {
    Q_OBJECT
public:
    enum class InterfaceStyle { unspecified, light, dark };

    explicit AppWindow(QWidget* parent = nullptr);
    ~AppWindow() override;

    // Swaps the root screen; the previous root is taken out (hidden, unparented), not deleted.
    void setRootViewController(QWidget* root);
    QWidget* rootViewController() const { return root_; }

    // Makes the window the active one and shows it.
    void makeKeyAndVisible();
    bool isKeyWindow() const { return key_; }

    void setTintColor(const QColor& color);
    QColor tintColor() const { return tint_; }

    // A dark or light palette for the window and everything in it, whatever
    // the desktop's own appearance. Dark is also the application's palette
    // while the window lasts, for its menus, tool tips and styled widgets.
    void setOverrideUserInterfaceStyle(InterfaceStyle style);
    InterfaceStyle overrideUserInterfaceStyle() const { return style_; }

    // The desktop title bar: the title hidden, no tool bar.
    void hideTitleAndToolbar();

private:
    void applyPalette();

    QWidget* content_ = nullptr;
    QPointer<QWidget> root_;
    QColor tint_;
    InterfaceStyle style_ = InterfaceStyle::unspecified;
    // The application's palette from before the window made its look the
    // application's; given back when the window goes or turns light.
    std::optional<QPalette> previousApplicationPalette_;
    bool key_ = false;
};
