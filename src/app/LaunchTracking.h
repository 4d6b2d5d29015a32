// What the scene set-up needs of the launch history: record this launch and
// tell whether it is the very first one.
#pragma once

class LaunchTracking {
public:
    virtual ~LaunchTracking() = default;
    virtual void track() = 0;
    virtual bool isFirstLaunchEver() const = 0;
};
