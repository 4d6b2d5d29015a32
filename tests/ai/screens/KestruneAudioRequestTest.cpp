// The sound screen's rules without widgets, and one sound request against a
// callable server on 127.0.0.1: what a create sends, where a result is
// stored (the naming table), how an imported video is copied, and the
// request's endings, including one whose screen let go of it.
#include "ai/screens/KestruneAudioFlow.h"
#include "ai/screens/KestruneAudioRequest.h"

#include "AudioTestSupport.h"
#include "platform/Services.h"
#include "platform/files/Folders.h"
#include "platform/photos/PhotoLibrary.h"
#include "platform/settings/Settings.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace audio_test;
using Outcome = KestruneAudioRequest::Outcome;

// The pattern is anchored at both ends and takes upper-case hex only, so a lower-case UUID, one in
// braces, or a UUID with text around it does not match.
const QRegularExpression kUuidMp4(QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\.mp4$"));

// An empty optional means that nothing may be sent. Text of three characters or more goes out,
// unchanged up to 1995 characters. Longer text is cut to 1994, one below the limit: 1995 times "a"
// plus "b" is 1996 characters and comes back as 1994 times "a".
TEST(KestruneAudioFlowTest, WhichPromptACreateSends)
{
    struct Row {
        const char* name;
        QString text;
        std::optional<QString> sent;
    };
    const QString full(1995, QLatin1Char('a'));
    // The emoji row fixes how length is counted. Two emoji take four UTF-16 units in a QString, so
    // a plain size() check against three would let them through, yet they count as two characters.
    // The placeholder row shows that the untouched hint is swapped for a usable prompt and does
    // not go out as typed text.
    const Row rows[] = {
        {"empty", QString(), std::nullopt},
        {"one character", "a", std::nullopt},
        {"two characters", "ab", std::nullopt},
        {"two emoji are two characters", QString::fromUtf8("\xF0\x9F\x94\x8A\xF0\x9F\x94\x8A"), std::nullopt},
        {"three characters", "abc", QString("abc")},
        {"the placeholder", "[Optional] Describe the audio", QString("sound effects")},
        {"exactly the limit", full, full},
        {"one over the limit", full + "b", QString(1994, QLatin1Char('a'))},
        {"2100 characters", QString(2100, QLatin1Char('z')), QString(1994, QLatin1Char('z'))},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(KestruneAudioFlow::soundPrompt(row.text), row.sent);
    }
}

// The frame cuts differently from soundPrompt: 2100 typed characters shrink to 1989 here, but to
// 1994 there. Text of exactly 1995 stays whole in both, so the limit itself is allowed.
TEST(KestruneAudioFlowTest, TheFrameKeeps1989CharactersOfAnOverlongTextAndNamesItsLimit)
{
    KestrunePromptFrame frame(KestruneAudioFlow::frameSettings());
    EXPECT_EQ(frame.limitTypedText(QString(2100, QLatin1Char('x'))).size(), 1989);
    EXPECT_EQ(frame.limitLabelText(), "1995 char limit");
    EXPECT_EQ(frame.limitTypedText(QString(1995, QLatin1Char('x'))).size(), 1995);
}

// Values outside 0.2 to 0.9 move to the nearer bound and values between them pass unchanged. The
// label has two decimals, so 0.3 reads as 0.30.
TEST(KestruneAudioFlowTest, CreativityStaysWithinItsRange)
{
    EXPECT_FLOAT_EQ(KestruneAudioFlow::clampedCreativity(0.0f), 0.2f);
    EXPECT_FLOAT_EQ(KestruneAudioFlow::clampedCreativity(0.55f), 0.55f);
    EXPECT_FLOAT_EQ(KestruneAudioFlow::clampedCreativity(1.0f), 0.9f);
    EXPECT_EQ(KestruneAudioFlow::creativityText(0.3f), "Creativity: 0.30");
}

// The phase moves from empty to videoLoaded to showingResult. Once a result is showing, bringing
// in another video does not move it back, while videoURL follows whatever came in last, be it a
// source video or a result.
TEST(KestruneAudioFlowTest, PhasesFollowWhatCameIn)
{
    KestruneAudioFlow flow;
    EXPECT_EQ(flow.phase(), KestruneAudioFlow::Phase::empty);
    flow.videoBroughtIn(QUrl::fromLocalFile("/tmp/a.mov"));
    EXPECT_EQ(flow.phase(), KestruneAudioFlow::Phase::videoLoaded);
    flow.resultSaved(QUrl::fromLocalFile("/tmp/r.mp4"));
    EXPECT_EQ(flow.phase(), KestruneAudioFlow::Phase::showingResult);
    EXPECT_EQ(flow.videoURL, QUrl::fromLocalFile("/tmp/r.mp4"));
    // A later video changes what is sent, not the phase.
    flow.videoBroughtIn(QUrl::fromLocalFile("/tmp/b.mov"));
    EXPECT_EQ(flow.phase(), KestruneAudioFlow::Phase::showingResult);
    EXPECT_EQ(flow.videoURL, QUrl::fromLocalFile("/tmp/b.mov"));
}

class KestruneAudioCopyTest : public testing_support::ServicesTest {
protected:
    QString temp() { return env.services().folders().temporary(); }
    // A source folder apart from the temporary one, so that a copy really crosses folders. It is
    // created on first use, and calling this again is harmless because mkpath succeeds on a folder
    // that exists.
    QString elsewhere()
    {
        const QString folder = env.root() + "/elsewhere";
        QDir().mkpath(folder);
        return folder;
    }
};

TEST_F(KestruneAudioCopyTest, AVideoIsCopiedUnderItsNameReplacingAnOlderFile)
{
    QDir().mkpath(temp());
    // The same file name stands in both folders with different contents, so reading the copy back
    // tells whether the older file was replaced. The source is read as well, because the video
    // must be copied and not moved.
    ASSERT_TRUE(writeFile(temp() + "/clip.MOV", "older"));
    ASSERT_TRUE(writeFile(elsewhere() + "/clip.MOV", "newer"));
    const QString copy = KestruneAudioFlow::copyVideoToTemp(elsewhere() + "/clip.MOV", temp());
    EXPECT_EQ(copy, QDir(temp()).filePath("clip.MOV"));
    EXPECT_EQ(readFile(copy), "newer");
    EXPECT_EQ(readFile(elsewhere() + "/clip.MOV"), "newer");
}

// Here source and target are the same file. Clearing the target before copying, as the replacing
// case needs, would delete the only copy of the picked video, so this path has to come back
// untouched.
TEST_F(KestruneAudioCopyTest, AVideoAlreadyInTheFolderIsKeptNotRemoved)
{
    QDir().mkpath(temp());
    const QString path = QDir(temp()).filePath("ABC.MOV");
    ASSERT_TRUE(writeFile(path, "picked"));
    EXPECT_EQ(KestruneAudioFlow::copyVideoToTemp(path, temp()), path);
    EXPECT_EQ(readFile(path), "picked");
}

// When there is nothing to copy, the caller gets its own path back and not an empty string, and no
// file with that name is left in the target folder.
TEST_F(KestruneAudioCopyTest, AFailedCopyAnswersTheSource)
{
    const QString missing = elsewhere() + "/gone.mp4";
    EXPECT_EQ(KestruneAudioFlow::copyVideoToTemp(missing, temp()), missing);
    EXPECT_FALSE(QFileInfo::exists(QDir(temp()).filePath("gone.mp4")));
}

TEST(KestruneAudioRequestNamingTest, AResultIsNamedAfterAPlainLastComponentOnly)
{
    struct Row {
        const char* url;
        const char* name;  // null: a new UUID + ".mp4"
    };
    // The name is judged after percent-decoding: %20 becomes a space, %2E%2E becomes "..", and %2F
    // and %5C become separators. A decoded name that is empty, a dot name or holds a separator
    // gives way to a new UUID. The query plays no part, so "?name=../../x" still yields
    // result.mp4.
    const Row rows[] = {
        {"http://127.0.0.1:1/out/result.mp4", "result.mp4"},
        {"https://cdn.example/a/b/Sound%20Clip.MOV", "Sound Clip.MOV"},
        {"http://127.0.0.1:1/out/result.mp4?name=../../x", "result.mp4"},
        {"http://127.0.0.1:1/out/..", nullptr},
        {"http://127.0.0.1:1/out/%2E%2E", nullptr},
        {"http://127.0.0.1:1/out/.", nullptr},
        {"http://127.0.0.1:1/out/..%2F..%2Fescape.mp4", nullptr},
        {"http://127.0.0.1:1/out/a%5Cb.mp4", nullptr},
        {"http://127.0.0.1:1/out/", nullptr},
        {"http://127.0.0.1:1", nullptr},
    };
    // A folder of this run: the name must land directly inside it.
    const QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString temp = folder.path();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.url);
        const QString path = KestruneAudioRequest::resultPath(QUrl(QString::fromUtf8(row.url)), temp);
        const QFileInfo info(path);
        // The parent must be exactly the given folder. A name that kept "../../" would resolve to
        // a different parent and fail here, even if its last component looked harmless.
        EXPECT_EQ(info.absolutePath(), temp);
        if (row.name)
            EXPECT_EQ(info.fileName(), QString::fromUtf8(row.name));
        else
            EXPECT_TRUE(kUuidMp4.match(info.fileName()).hasMatch()) << info.fileName().toStdString();
    }
}

TEST(KestruneAudioRequestNamingTest, OnlyAReplyWithAnOutputTextThatIsAUrlHasAnAddress)
{
    struct Row {
        const char* name;
        QJsonValue result;
        bool found;
    };
    // Wraps a value in the nesting that outputUrl reads, response and then output, so that most
    // rows vary just the innermost value. The rows about a missing output, a text response and a
    // bare string build their own shape, because there the nesting itself is at fault.
    auto reply = [](const QJsonValue& output) { return QJsonObject{{"response", QJsonObject{{"output", output}}}}; };
    const Row rows[] = {
        {"a URL", reply("http://127.0.0.1:1/r.mp4"), true},
        {"an empty text", reply(""), false},
        {"a number", reply(3), false},
        {"an array of URLs", reply(QJsonArray{"http://127.0.0.1:1/r.mp4"}), false},
        {"no output", QJsonObject{{"response", QJsonObject{}}}, false},
        {"a response that is text", QJsonObject{{"response", "http://127.0.0.1:1/r.mp4"}}, false},
        {"no dictionary", QJsonValue("x"), false},
        {"an unreadable URL", reply("http://[bad"), false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A wrong type at any level in these rows gives an empty optional. The array row shows
        // that the first element is not picked out, and the last row that non-empty text must also
        // parse as a URL.
        EXPECT_EQ(KestruneAudioRequest::outputUrl(row.result).has_value(), row.found);
    }
}

class KestruneAudioRequestTest : public testing_support::ServicesTest {
protected:
    // The base URL is set before a test makes its first request, so calls to the callable land on
    // the loopback server. The photo library is shared by the whole process, hence the reset
    // before and after a test; without it, assets and the authorization status would leak into the
    // next one.
    void SetUp() override
    {
        services().settings().set("callable_base_url", server.url("/fn/"));
        analytics = std::make_shared<RecordingAnalytics>(services().http(), services().settings());
        services().setAnalytics(analytics);
        platform::PhotoLibrary::resetShared();
        platform::PhotoLibrary::shared().setAuthorizationStatus(platform::PhotoAuthorizationStatus::authorized);
        QDir().mkpath(folder());
    }
    void TearDown() override { platform::PhotoLibrary::resetShared(); }

    QString folder() const { return env.root() + "/videos"; }
    QString temp() { return services().folders().temporary(); }

    // Gives the "data" object of the first create_audio call the server received. If there was no
    // such call, or its body has another shape, the result is an empty object, so comparing a
    // field fails without a crash.
    QJsonObject sent() const
    {
        for (const LoopbackServer::Request& r : server.requests())
            if (r.path == "/fn/create_audio")
                return r.json().toObject().value("data").toObject();
        return {};
    }

    // Starts a request for `video` and waits until it ended (and, for a
    // stored result, until the library answered).
    std::shared_ptr<KestruneAudioRequest> run(const QString& video, const QString& prompt = "sound effects")
    {
        // Both answers are cleared first because a test may call this in a loop. A leftover answer
        // from the previous row would satisfy the wait at once and be checked against the wrong
        // row.
        ended.reset();
        saved.reset();
        KestruneAudioRequest::Handlers handlers;
        handlers.ended = [this](const KestruneAudioRequest::Result& r) { ended = r; };
        handlers.saved = [this](const QUrl& url, const std::optional<QString>& error) {
            saved = std::make_pair(url, error);
        };
        auto request = KestruneAudioRequest::make(handlers);
        request->start(video, prompt);
        // The ending must not arrive from inside start(), not even for a video that is refused
        // before anything is sent. A caller can therefore finish its own setup after start()
        // before it hears back.
        EXPECT_FALSE(ended.has_value());
        // Pending clock work has to be run by hand on each pass. A stored result has two steps,
        // the ended call and then the library's answer, so the wait goes on until saved is filled
        // too. Other outcomes never reach the library, and waiting for it would run into the
        // timeout.
        testing_support::waitUntil([&] {
            clock().runPending();
            return ended && (ended->outcome != Outcome::stored || saved);
        });
        return request;
    }

    LoopbackServer server;
    std::shared_ptr<RecordingAnalytics> analytics;
    std::optional<KestruneAudioRequest::Result> ended;
    std::optional<std::pair<QUrl, std::optional<QString>>> saved;
};

TEST_F(KestruneAudioRequestTest, TheWholeFileGoesAsADataUrlWithItsExtensionTheDurationAndThePrompt)
{
    struct Row {
        const char* file;
        const char* prefix;
    };
    const Row rows[] = {
        {"clip.MOV", "data:video/MOV;base64,"},
        {"clip.mp4", "data:video/mp4;base64,"},
        {"clip", "data:video/;base64,"},
    };
    // An empty clip would make the data URL comparison nearly meaningless, since just the prefix
    // would be left to compare.
    const QByteArray bytes = clipBytes();
    ASSERT_FALSE(bytes.isEmpty());
    for (const Row& row : rows) {
        SCOPED_TRACE(row.file);
        const QString path = folder() + "/" + row.file;
        ASSERT_TRUE(writeFile(path, bytes));
        const std::optional<QJsonObject> data =
            KestruneAudioRequest::requestData(path, "rain on a tin roof", KestruneAudioRequest::defaultMaxVideoBytes);
        ASSERT_TRUE(data);
        // The extension goes into the media type exactly as the file has it: "MOV" keeps its
        // capitals, and a file without an extension leaves the part after "video/" empty.
        EXPECT_EQ(data->value("video").toString(), QString::fromLatin1(row.prefix) + QString::fromLatin1(bytes.toBase64()));
        EXPECT_EQ(data->value("prompt").toString(), "rain on a tin roof");
        // The type is checked apart from the value, because the duration must travel as a JSON
        // number and not as text. The size check below then rules out a fourth field.
        ASSERT_TRUE(data->value("duration").isDouble());
        EXPECT_EQ(data->value("duration").toDouble(), 8.0);
        EXPECT_EQ(data->size(), 3);
    }
}

TEST_F(KestruneAudioRequestTest, AnUnreadableOrOversizeVideoIsNotSent)
{
    // The cap is inclusive: 101 bytes are refused at a cap of 100 and accepted at a cap of 101.
    // The reason starts as stored, a value no refusal here gives, so the check proves that it was
    // written.
    ASSERT_TRUE(writeFile(folder() + "/big.mp4", QByteArray(101, 'v')));
    Outcome why = Outcome::stored;
    EXPECT_FALSE(KestruneAudioRequest::requestData(folder() + "/big.mp4", "p", 100, &why));
    EXPECT_EQ(why, Outcome::tooLarge);
    EXPECT_TRUE(KestruneAudioRequest::requestData(folder() + "/big.mp4", "p", 101, &why));
    EXPECT_FALSE(KestruneAudioRequest::requestData(folder() + "/missing.mp4", "p", 100, &why));
    EXPECT_EQ(why, Outcome::unreadable);
    // A folder exists but cannot be read as a file, so it counts as unreadable, just like a
    // missing path.
    EXPECT_FALSE(KestruneAudioRequest::requestData(folder(), "p", 100, &why));
    EXPECT_EQ(why, Outcome::unreadable);

    // The cap is a setting, 200 MB by default.
    EXPECT_EQ(KestruneAudioRequest::maxVideoBytes(), 200LL * 1024 * 1024);
    services().settings().set("sound_video_max_bytes", "100");
    EXPECT_EQ(KestruneAudioRequest::maxVideoBytes(), 100);
    // A negative setting falls back to the default and is not taken as a cap, which would refuse
    // any video.
    services().settings().set("sound_video_max_bytes", "-4");
    EXPECT_EQ(KestruneAudioRequest::maxVideoBytes(), 200LL * 1024 * 1024);

    // The same refusal through the whole request: it ends through the handler like other outcomes,
    // and the server is not contacted at all.
    services().settings().set("sound_video_max_bytes", "100");
    run(folder() + "/big.mp4");
    ASSERT_TRUE(ended);
    EXPECT_EQ(ended->outcome, Outcome::tooLarge);
    EXPECT_EQ(server.requestCount(), 0);
}

TEST_F(KestruneAudioRequestTest, AStoredResultReplacesAnOlderFileIsCountedAndReachesTheLibrary)
{
    // The two clips are built with different arguments so that the uploaded and the downloaded
    // bytes can be told apart when the stored file is read back.
    const QByteArray sentClip = clipBytes(30);
    const QByteArray resultClip = clipBytes(120);
    ASSERT_TRUE(writeFile(folder() + "/clip.MOV", sentClip));
    QDir().mkpath(temp());
    ASSERT_TRUE(writeFile(temp() + "/result.mp4", "an older result"));
    server.on("/fn/create_audio", output(server.url("/out/result.mp4")));
    server.on("/out/result.mp4", video(resultClip));

    auto request = run(folder() + "/clip.MOV", "thunder");
    ASSERT_TRUE(ended);
    EXPECT_EQ(ended->outcome, Outcome::stored);
    EXPECT_FALSE(ended->cancelled);
    EXPECT_EQ(ended->fileURL, QUrl::fromLocalFile(temp() + "/result.mp4"));
    EXPECT_EQ(readFile(temp() + "/result.mp4"), resultClip);
    EXPECT_EQ(sent().value("prompt").toString(), "thunder");
    // Comparing the whole list proves that a stored result is counted once, and that no other
    // event was recorded along the way.
    EXPECT_EQ(analytics->events, QStringList{"create upscale"});
    ASSERT_TRUE(saved);
    // The saved handler passes an optional error, so an empty one means that the library accepted
    // the file.
    EXPECT_FALSE(saved->second.has_value());
    const QList<platform::PhotoAsset> assets = platform::PhotoLibrary::shared().assets();
    ASSERT_EQ(assets.size(), 1);
    EXPECT_EQ(assets.first().mediaType, "video");
    EXPECT_EQ(readFile(platform::PhotoLibrary::shared().filePath(assets.first())), resultClip);
    EXPECT_FALSE(request->isRunning());
}

TEST_F(KestruneAudioRequestTest, EachFailureEndsTheRequestOnce)
{
    struct Row {
        const char* name;
        LoopbackServer::Response reply;
        Outcome outcome;
    };
    server.on("/out/page.mp4", LoopbackServer::Response::text("<html>not here</html>"));
    server.on("/out/missing.mp4", LoopbackServer::Response::text("gone", 404));
    // The rows follow the order of the request: first the callable's own failure, then replies
    // without a usable address, then addresses that do not yield a video. The page row has an .mp4
    // name but HTML content, so the name alone is not enough to accept a download.
    const Row rows[] = {
        {"the callable fails", failure(), Outcome::failed},
        {"no output", output(QJsonValue()), Outcome::noOutput},
        {"a result that is no dictionary",
         LoopbackServer::Response::json(QJsonObject{{"result", "done"}}), Outcome::noOutput},
        {"an answer that is no video", output(server.url("/out/page.mp4")), Outcome::downloadFailed},
        {"a missing file", output(server.url("/out/missing.mp4")), Outcome::downloadFailed},
        {"an address the client refuses", output("ftp://127.0.0.1/x.mp4"), Outcome::downloadFailed},
    };
    ASSERT_TRUE(writeFile(folder() + "/clip.mp4", clipBytes()));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // No route is set for the callable in this test, so the queued reply answers its call,
        // while the fixed routes above serve the downloads.
        server.enqueue(row.reply);
        run(folder() + "/clip.mp4");
        ASSERT_TRUE(ended);
        EXPECT_EQ(ended->outcome, row.outcome);
        // An error comes along just when the callable itself failed; the other endings are told by
        // their outcome alone.
        EXPECT_EQ(ended->error.has_value(), row.outcome == Outcome::failed);
    }
    EXPECT_TRUE(analytics->events.isEmpty());
    EXPECT_TRUE(platform::PhotoLibrary::shared().assets().isEmpty());
}

// Storing the file and adding it to the library are separate steps. With access denied the request
// still ends as stored, and the refusal arrives later through saved, together with the address of
// the file that was kept.
TEST_F(KestruneAudioRequestTest, AResultTheLibraryRefusesIsStillStoredAndReported)
{
    platform::PhotoLibrary::shared().setAuthorizationStatus(platform::PhotoAuthorizationStatus::denied);
    ASSERT_TRUE(writeFile(folder() + "/clip.mp4", clipBytes()));
    server.on("/fn/create_audio", output(server.url("/out/r.mp4")));
    server.on("/out/r.mp4", video(clipBytes(60)));
    run(folder() + "/clip.mp4");
    ASSERT_TRUE(ended);
    EXPECT_EQ(ended->outcome, Outcome::stored);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->first, QUrl::fromLocalFile(temp() + "/r.mp4"));
    EXPECT_TRUE(saved->second.has_value());
    EXPECT_TRUE(platform::PhotoLibrary::shared().assets().isEmpty());
}

TEST_F(KestruneAudioRequestTest, ARequestNoOneHoldsStillFilesItsResult)
{
    ASSERT_TRUE(writeFile(folder() + "/clip.mp4", clipBytes()));
    server.on("/fn/create_audio", output(server.url("/out/kept.mp4")));
    server.on("/out/kept.mp4", video(clipBytes(90)));
    bool heard = false;
    {
        KestruneAudioRequest::Handlers handlers;
        handlers.saved = [&heard](const QUrl&, const std::optional<QString>&) { heard = true; };
        // The pointer from make() is a temporary that dies at the end of this statement, so the
        // request must keep itself alive until the library has answered. No ended handler is set,
        // so the request must also cope with an empty one.
        KestruneAudioRequest::make(handlers)->start(folder() + "/clip.mp4", "wind");
    }
    // The flag lives outside the block above because the handler holds a reference to it and is
    // called after that block has ended.
    ASSERT_TRUE(testing_support::waitUntil([&] {
        clock().runPending();
        return heard;
    }));
    EXPECT_EQ(platform::PhotoLibrary::shared().assets().size(), 1);
    EXPECT_TRUE(QFileInfo::exists(temp() + "/kept.mp4"));
}

// Cancelling does not withdraw the call: the server still gets it, and the request runs until the
// reply is in. A late result is then dropped before its download, while a late failure is still
// reported, marked as cancelled.
TEST_F(KestruneAudioRequestTest, AfterCancelOnlyAFailureOfTheCallableIsStillReported)
{
    ASSERT_TRUE(writeFile(folder() + "/clip.mp4", clipBytes()));
    server.on("/out/late.mp4", video(clipBytes(10)));
    struct Row {
        const char* name;
        LoopbackServer::Response reply;
        bool reported;
    };
    const Row rows[] = {
        {"a late result", output(server.url("/out/late.mp4")), false},
        {"a late failure", failure(), true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        server.enqueue(row.reply);
        std::optional<KestruneAudioRequest::Result> heard;
        bool savedLate = false;
        KestruneAudioRequest::Handlers handlers;
        handlers.ended = [&heard](const KestruneAudioRequest::Result& r) { heard = r; };
        handlers.saved = [&savedLate](const QUrl&, const std::optional<QString>&) { savedLate = true; };
        auto request = KestruneAudioRequest::make(handlers);
        // The server's count runs on across the rows, so it is taken afresh here and the check
        // below looks at the difference.
        const int before = server.requestCount();
        request->start(folder() + "/clip.mp4", "late");
        request->cancel();
        // The wait is on isRunning() because the row with a late result calls no handler. It also
        // keeps the request from outliving the locals its handlers refer to.
        ASSERT_TRUE(testing_support::waitUntil([&] {
            clock().runPending();
            return !request->isRunning();
        }));
        EXPECT_EQ(heard.has_value(), row.reported);
        if (heard) {
            EXPECT_EQ(heard->outcome, Outcome::failed);
            EXPECT_TRUE(heard->cancelled);
        }
        EXPECT_FALSE(savedLate);
        // Only the callable was asked: nothing was downloaded.
        EXPECT_EQ(server.requestCount(), before + 1);
    }
    EXPECT_TRUE(analytics->events.isEmpty());
    EXPECT_TRUE(platform::PhotoLibrary::shared().assets().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(temp() + "/late.mp4"));
}

} // namespace
