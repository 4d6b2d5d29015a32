// A file picker for tests: records every request and answers from a queue of
// scripted answers, or leaves the request pending until `respond` is called.
// Answers arrive through the main queue (`Dispatch::main`) like a real picker's.
// An export can also be made to fail as a failed copy does.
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
    // Queues a failed copy to `destination` as the answer to the next export
    // (an open request takes it as a cancel: opening copies nothing).
    void enqueueCopyFailure(const QString& destination, const QString& error = QStringLiteral("copy failed"));
    // Answers the oldest pending request; false when none is pending.
    bool respond(std::optional<QString> answer);
    // Answers the oldest pending request with a failed copy to `destination`.
    bool respondWithCopyFailure(const QString& destination, const QString& error = QStringLiteral("copy failed"));

    const QList<Request>& requests() const { return requests_; }
    int pendingCount() const { return int(pending_.size()); }

    void pickToOpen(const QStringList& typeIdentifiers, PickCompletion completion,
                    QWidget* over = nullptr) override;
    void pickToSave(const QString& sourcePath, SaveCompletion completion,
                    QWidget* over = nullptr) override;

private:
    struct Answer {
        std::optional<QString> path;
        bool copyFails = false;
        QString error;
    };
    struct Pending {
        PickCompletion open;
        SaveCompletion save;
    };
    void handle(Request request, Pending completion);
    bool deliver(Answer answer);

    QList<Request> requests_;
    std::deque<Answer> answers_;
    std::deque<Pending> pending_;
};

} // namespace platform::ui
