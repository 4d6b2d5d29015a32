// The owner of the projects browser; asked to close it.
#pragma once

class ProjectDelegate {
public:
    virtual ~ProjectDelegate() = default;
    virtual void closeProjects() = 0;
};
