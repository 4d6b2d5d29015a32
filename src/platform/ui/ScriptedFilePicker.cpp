#include "platform/ui/ScriptedFilePicker.h"

#include "platform/dispatch/Dispatch.h"

namespace platform::ui {

void ScriptedFilePicker::enqueueAnswer(std::optional<QString> answer)
{
    answers_.push_back(std::move(answer));
}

bool ScriptedFilePicker::respond(std::optional<QString> answer)
{
    if (pending_.empty())
        return false;
    PickCompletion completion = std::move(pending_.front());
    pending_.pop_front();
    Dispatch::main([completion = std::move(completion), answer = std::move(answer)] {
        if (completion)
            completion(answer);
    });
    return true;
}

void ScriptedFilePicker::pickToOpen(const QStringList& typeIdentifiers, PickCompletion completion, QWidget*)
{
    Request request;
    request.kind = Request::Kind::open;
    request.typeIdentifiers = typeIdentifiers;
    handle(std::move(request), std::move(completion));
}

void ScriptedFilePicker::pickToSave(const QString& sourcePath, PickCompletion completion, QWidget*)
{
    Request request;
    request.kind = Request::Kind::save;
    request.sourcePath = sourcePath;
    handle(std::move(request), std::move(completion));
}

void ScriptedFilePicker::handle(Request request, PickCompletion completion)
{
    requests_.append(std::move(request));
    pending_.push_back(std::move(completion));
    if (!answers_.empty()) {
        std::optional<QString> answer = std::move(answers_.front());
        answers_.pop_front();
        respond(std::move(answer));
    }
}

} // namespace platform::ui
