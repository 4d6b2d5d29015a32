// The main menu system: screens that change the coordinator's menu state ask
// it to rebuild the menu bar; the application delegate installs the builder.
// A rebuild runs on the next turn of the main queue, so a menu command may
// change the state without the menu bar being torn down under its own action.
#pragma once

#include <functional>

class MainMenuSystem {
public:
    static MainMenuSystem& main();

    void setNeedsRebuild();
    void setBuilder(std::function<void()> builder) { builder_ = std::move(builder); }
    // Rebuilds asked for so far, and rebuilds carried out.
    int requestCount() const { return requests_; }
    int rebuildCount() const { return rebuilds_; }

private:
    std::function<void()> builder_;
    int requests_ = 0;
    int rebuilds_ = 0;
};
