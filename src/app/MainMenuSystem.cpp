#include "app/MainMenuSystem.h"

#include "platform/dispatch/Dispatch.h"

MainMenuSystem& MainMenuSystem::main()
{
    static MainMenuSystem system;
    return system;
}

void MainMenuSystem::setNeedsRebuild()
{
    ++requests_;
    platform::Dispatch::main([this] {
        ++rebuilds_;
        if (builder_)
            builder_();
    });
}
