/*
 * Pairs pick requests with scripted answers, both first in, first out. pickToOpen and pickToSave
 * wrap their completion in a Pending whose other callback stays empty; handle records the request,
 * queues the Pending and uses up one queued answer if there is one. respond and
 * respondWithCopyFailure bypass the answer queue. Both ways end in deliver, which posts the
 * completion to the main queue.
 */
#include "platform/ui/ScriptedFilePicker.h"

#include "platform/dispatch/Dispatch.h"

namespace platform::ui {

void ScriptedFilePicker::enqueueAnswer(std::optional<QString> answer)
{
    answers_.push_back({std::move(answer), false, {}});
}

void ScriptedFilePicker::enqueueCopyFailure(const QString& destination, const QString& error)
{
    answers_.push_back({destination, true, error});
}

bool ScriptedFilePicker::respond(std::optional<QString> answer)
{
    return deliver({std::move(answer), false, {}});
}

bool ScriptedFilePicker::respondWithCopyFailure(const QString& destination, const QString& error)
{
    return deliver({destination, true, error});
}

bool ScriptedFilePicker::deliver(Answer answer)
{
    if (pending_.empty())
        return false;
    // The request leaves the queue before its completion has run, so pendingCount drops at once
    // and a second respond reaches the next request.
    Pending completion = std::move(pending_.front());
    pending_.pop_front();
    Dispatch::main([completion = std::move(completion), answer = std::move(answer)] {
        if (completion.save) {
            if (!answer.path)
                completion.save(SaveResult::cancelled());
            else if (answer.copyFails)
                completion.save(SaveResult::failed(*answer.path, answer.error));
            else
                completion.save(SaveResult::saved(*answer.path));
        } else if (completion.open) {
            // A failed copy carries its destination in path, which an open request would take for
            // a picked file, so nullopt is passed instead.
            completion.open(answer.copyFails ? std::nullopt : answer.path);
        }
    });
    return true;
}

void ScriptedFilePicker::pickToOpen(const QStringList& typeIdentifiers, PickCompletion completion, QWidget*)
{
    Request request;
    request.kind = Request::Kind::open;
    request.typeIdentifiers = typeIdentifiers;
    handle(std::move(request), {std::move(completion), nullptr});
}

void ScriptedFilePicker::pickToSave(const QString& sourcePath, SaveCompletion completion, QWidget*)
{
    Request request;
    request.kind = Request::Kind::save;
    request.sourcePath = sourcePath;
    handle(std::move(request), {nullptr, std::move(completion)});
}

void ScriptedFilePicker::handle(Request request, Pending completion)
{
    requests_.append(std::move(request));
    // Queued before deliver is called, because deliver takes the front of pending_ and drops the
    // answer when that is empty.
    pending_.push_back(std::move(completion));
    if (!answers_.empty()) {
        Answer answer = std::move(answers_.front());
        answers_.pop_front();
        deliver(std::move(answer));
    }
}

} // namespace platform::ui
