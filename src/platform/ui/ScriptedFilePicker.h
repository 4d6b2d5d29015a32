// A file picker for tests: records every request and answers from a queue of
// scripted answers, or leaves the request pending until `respond` is called.
// Answers arrive through the main queue (`Dispatch::main`) like a real picker's.
#pragma once

#include "platform/ui/FilePicker.h"

#include <QList>

#include <deque>

namespace platform::ui {

class ScriptedFilePicker : public FilePicker {
public:
    struct Request {
        enum class Kind { open, save };
        Kind kind = Kind::open;
        QStringList typeIdentifiers;  // open
        QString sourcePath;           // save
    };

    // Queues the answer to the next request: a path, or nothing for a cancel.
    void enqueueAnswer(std::optional<QString> answer);
    // Answers the oldest pending request; false when none is pending.
    bool respond(std::optional<QString> answer);

    const QList<Request>& requests() const { return requests_; }
    int pendingCount() const { return int(pending_.size()); }

    void pickToOpen(const QStringList& typeIdentifiers, PickCompletion completion,
                    QWidget* over = nullptr) override;
    void pickToSave(const QString& sourcePath, PickCompletion completion,
                    QWidget* over = nullptr) override;

private:
    void handle(Request request, PickCompletion completion);

    QList<Request> requests_;
    std::deque<std::optional<QString>> answers_;
    std::deque<PickCompletion> pending_;
};

} // namespace platform::ui
