// JSON answers and stored JSON: the remote-settings answer and the callable
// answer, each through its real client over an HTTP client that answers
// with the input, and the notes list kept in the user defaults.
#include "targets/Targets.h"

#include "FuzzTargets.h"
#include "platform/Services.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/dispatch/VirtualClock.h"
#include "platform/net/CallableClient.h"
#include "platform/net/HttpClient.h"
#include "platform/net/HttpRemoteConfigClient.h"
#include "platform/settings/Settings.h"
#include "storage/Notes.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>

namespace fuzz {

namespace {

// Answers every request, on the main queue as the real client does, with a
// fixed response whose body is the input.
class AnsweringHttpClient final : public platform::HttpClient {
public:
    // Template for the next response. It stays in place across requests and inputs until
    // answerWith replaces it, so a target sets it before it makes a call.
    platform::HttpResponse answer;

    // The completion does not run inside send; it is queued and runs once settle() drains the main
    // queue. The caller's callback and everything it refers to must therefore live until then.
    Handle send(platform::HttpRequest request, Completion completion) override
    {
        // Work on a copy: the queued lambda carries its own response, so a later answerWith cannot
        // change an answer already on its way.
        platform::HttpResponse response = answer;
        response.finalUrl = request.url;
        platform::Dispatch::main([completion = std::move(completion), response] { completion(response); });
        return {};
    }
};

// One client shared by the targets in this file and kept for the life of the process. Its answer
// outlives a single input.
AnsweringHttpClient& http()
{
    static AnsweringHttpClient client;
    return client;
}

// Runs what the clients queued on the main queue (the harness always runs
// on a virtual clock).
void settle()
{
    auto* clock = dynamic_cast<platform::VirtualClock*>(&platform::Services::current().dispatch());
    require(clock != nullptr, "the fuzz harness needs the virtual clock as dispatch");
    clock->runPending();
}

// Starts from an empty response, because the client is shared: without the reset, the error set
// for a 500 would still be there when the next 200 is answered.
void answerWith(const QByteArray& body, int status)
{
    http().answer = platform::HttpResponse();
    http().answer.statusCode = status;
    http().answer.body = body;
    // Statuses 200 to 299 carry no error. A 500 gets the httpStatus kind and the text "status
    // 500", while its body is still the input, so error bodies get parsed too.
    if (status < 200 || status > 299) {
        http().answer.error = platform::HttpErrorKind::httpStatus;
        http().answer.errorText = QStringLiteral("status %1").arg(status);
    }
}

} // namespace

void runRemoteConfig(const QByteArray& input)
{
    platform::Settings settings;
    // Nothing is contacted at this address, since the client passed in below answers by itself.
    settings.set(QStringLiteral("remote_config_url"), QStringLiteral("https://127.0.0.1/config"));
    answerWith(input, 200);
    platform::HttpRemoteConfigClient client(http(), settings);
    client.setDefaults({{QStringLiteral("welcome"), QStringLiteral("hello")}});
    // A counter rather than a flag, so that a completion that runs twice fails the check as surely
    // as one that never runs.
    int fetched = 0;
    auto status = platform::RemoteConfigClient::FetchStatus::noFetchYet;
    client.fetch([&](platform::RemoteConfigClient::FetchStatus s, std::optional<QString>) {
        ++fetched;
        status = s;
    });
    settle();
    require(fetched == 1, "a remote-settings fetch did not complete exactly once");
    // Activation is tried whatever the fetch reported, so the read of "welcome" below also happens
    // after a refused answer, when a default has been set for it.
    client.activate([](bool, std::optional<QString>) {});
    settle();
    (void)client.stringValue(QStringLiteral("welcome"));

    // The same bytes go straight to the parser to learn what the fetch should have reported. The
    // check goes one way: input the parser refuses puts no demand on the status.
    QHash<QString, QString> entries;
    QString error;
    if (platform::HttpRemoteConfigClient::parseEntries(input, entries, error)) {
        // An answer the parser takes is a successful fetch.
        require(status == platform::RemoteConfigClient::FetchStatus::success,
                "a readable remote-settings answer failed the fetch");
        for (auto it = entries.constBegin(); it != entries.constEnd(); ++it)
            (void)client.stringValue(it.key());
    }
}

QList<QByteArray> seedsRemoteConfig()
{
    // One entry each of text, number, boolean, list and null, so that mutations start from every
    // kind of value but a nested object. The second seed has no entries at all.
    const QJsonObject entries{{"welcome", "hi"}, {"count", 3}, {"flag", true}, {"list", QJsonArray{1, "a"}},
                              {"gone", QJsonValue()}};
    return {QJsonDocument(QJsonObject{{"entries", entries}}).toJson(QJsonDocument::Compact),
            QByteArray("{\"entries\":{}}")};
}

void runCallableAnswer(const QByteArray& input)
{
    platform::Settings settings;
    settings.set(QStringLiteral("callable_base_url"), QStringLiteral("https://127.0.0.1/functions"));
    platform::CallableClient client(http(), settings);
    // The same body is tried as a success and as a failure, through one client, so the second call
    // also shows that the first left nothing behind that stops it completing.
    for (const int status : {200, 500}) {
        answerWith(input, status);
        // Fresh for each status and captured by reference, which holds because settle() runs
        // before this round of the loop ends.
        int completions = 0;
        client.call(QStringLiteral("generate"), QJsonObject{{"prompt", "x"}},
                    [&](const platform::CallableResult& result) {
                        ++completions;
                        // Uses whichever half of the result is set. The data is wrapped in an
                        // object because a JSON document holds an object or array at its top, and
                        // the data may be a bare value.
                        if (result.error)
                            (void)result.error->localizedDescription();
                        else
                            (void)QJsonDocument(QJsonObject{{"r", result.data}}).toJson();
                    });
        settle();
        require(completions == 1, "a callable did not complete exactly once");
    }
}

QList<QByteArray> seedsCallableAnswer()
{
    const QJsonObject ok{{"result", QJsonObject{{"url", "https://127.0.0.1/a.png"}, {"n", 2}}}};
    const QJsonObject failed{
        {"error", QJsonObject{{"status", "INVALID_ARGUMENT"}, {"message", "bad"}, {"details", QJsonArray{1}}}}};
    return {QJsonDocument(ok).toJson(QJsonDocument::Compact), QJsonDocument(failed).toJson(QJsonDocument::Compact)};
}

void runNotesJson(const QByteArray& input)
{
    const std::optional<NoteList> notes = Notes::decode(input);
    if (!notes)
        return;
    // The store is filled with the decoded notes and encoded, so the real writer produces the
    // bytes that are read back.
    Notes store(platform::Services::current().defaults(), *notes);
    const QByteArray written = store.encode();
    const std::optional<NoteList> again = Notes::decode(written);
    // Equal sizes are required before the loop, which indexes both lists with the same i. Notes
    // are compared by position, so their order has to survive as well.
    require(again.has_value() && again->size() == notes->size(), "a notes list that was read does not read back");
    for (qsizetype i = 0; i < notes->size(); ++i) {
        const Note& a = *notes->at(i);
        const Note& b = *again->at(i);
        require(a.id == b.id && a.title == b.title && a.body == b.body && a.pinned == b.pinned,
                "a note reads back different");
    }
}

QList<QByteArray> seedsNotesJson()
{
    // A fixed date and name-based ids give the same notes on every run. Between them they cover
    // pinned and unpinned, a non-ASCII title and an empty body.
    const QDateTime date(QDate(2024, 5, 6), QTime(7, 8, 9), QTimeZone::utc());
    NoteList list{std::make_shared<Note>(QUuid::createUuidV5(QUuid(), QStringLiteral("a")), QStringLiteral("pinned"),
                                         QStringLiteral("body"), date, true),
                  std::make_shared<Note>(QUuid::createUuidV5(QUuid(), QStringLiteral("b")), QStringLiteral("t\u00e9"),
                                         QString(), date, false)};
    return {Notes(platform::Services::current().defaults(), list).encode()};
}

} // namespace fuzz
