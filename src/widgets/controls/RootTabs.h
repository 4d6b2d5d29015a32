// The root tab bar as the screens inside it see it: a screen hides the tab
// strip while it needs the room, or asks for the projects tab. The tab bar
// (in app/) implements it; a screen finds it among the widgets above itself.
#pragma once

class QTabBar;
class QWidget;

class RootTabs {
public:
    virtual ~RootTabs() = default;

    // The tab strip under the screens, or none before the tabs are built.
    virtual QTabBar* tabBar() const = 0;
    // Selects the projects tab.
    virtual void showProjects() = 0;

    // The root tab bar that `widget` is, or sits in; none when it is outside one.
    static RootTabs* above(QWidget* widget);
};
