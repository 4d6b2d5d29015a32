// The owner of project cells: told when a cell's options action is used,
// with the library row the cell shows.
#pragma once

#include <memory>

class PDLEntry;

class ProjectCellDelegate {
public:
    virtual ~ProjectCellDelegate() = default;
    virtual void onProjectOptions(const std::shared_ptr<PDLEntry>& entry) = 0;
};
