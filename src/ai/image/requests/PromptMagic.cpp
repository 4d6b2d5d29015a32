/*
 * Decides whether a typed idea is long enough to send, cuts it to length, and fetches a fuller
 * prompt for it. ideaToSend needs no object, while requestPromptMagic ties its reply to the object
 * that asked.
 */
#include "ai/image/requests/PromptMagic.h"

#include "ai/image/requests/ReplyPaths.h"
#include "platform/Services.h"
#include "platform/log/Log.h"
#include "platform/net/CallableClient.h"

#include <QJsonObject>
#include <QList>
#include <QTextBoundaryFinder>

namespace {

// Positions where each character the user sees begins, and the text's end.
QList<qsizetype> characterStarts(const QString& text)
{
    QList<qsizetype> starts;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    // The first boundary found lies after the first character, so the list has one entry per
    // character, its end; an empty text gives an empty list.
    for (qsizetype at = finder.toNextBoundary(); at > 0; at = finder.toNextBoundary())
        starts.append(at);
    return starts;
}

} // namespace

PromptMagic::PromptMagic() = default;
PromptMagic::~PromptMagic() = default;

std::optional<QString> PromptMagic::ideaToSend(const QString& text, const QString& placeholder)
{
    const QList<qsizetype> ends = characterStarts(text);
    if (ends.size() <= 2 || text == placeholder)
        return std::nullopt;
    // With 501 characters, entry 498 is the end of the 499th, so 499 are sent; exactly 500 go
    // whole. Cutting at a boundary keeps a character of several code units in one piece.
    if (ends.size() > maximumIdeaLength)
        return text.left(ends.at(maximumIdeaLength - 2));
    return text;
}

void PromptMagic::requestPromptMagic(const QString& idea, Completion completion)
{
    // alive_ is the strong owner, so this weak copy expires when the object is destroyed.
    std::weak_ptr<int> alive = alive_;
    platform::Services::current().callables().call(
        "get_prompt_magic", QJsonObject{{"prompt", idea}},
        [alive, completion](const platform::CallableResult& result) {
            if (alive.expired())
                return;
            if (!result.ok()) {
                platform::debugLog("error " + result.error->localizedDescription());
                completion(std::nullopt);
                return;
            }
            const std::optional<QString> prompt = image_replies::textAt(result.data, {"response"});
            if (prompt)
                platform::debugLog(*prompt);
            // A reply without a text returns the button to idle like a failure.
            completion(prompt);
        });
}
