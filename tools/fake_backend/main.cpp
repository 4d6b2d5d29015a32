// vistaloom-fake-backend: plays every remote service of the generative tools
// on 127.0.0.1, for trying the program locally (scripts/try-ai-locally.sh).
// It prints the settings that point the program at it, one "key=value" per
// line, then "ready", and serves until SIGINT or SIGTERM.
#include "FakeBackend.h"
#include "FakeRecords.h"

#include <QCommandLineParser>
#include <QGuiApplication>
#include <QTextStream>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <pthread.h>

int main(int argc, char** argv)
{
    // Pictures are painted off screen; no display is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    // Block the stop signals before any server thread starts, so that only
    // the sigwait below receives them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName("vistaloom-fake-backend");

    QCommandLineParser parser;
    parser.setApplicationDescription("Local stand-in for the remote services of Vistaloom's generative tools.");
    parser.addHelpOption();
    const QCommandLineOption portOption("port", "Port on 127.0.0.1 (0: a free one).", "port", "0");
    const QCommandLineOption pollsOption("polls", "Polls until a job or prediction is done.", "count", "2");
    const QCommandLineOption failOption("fail", "Answer every request of NAME with an error (repeatable).", "name");
    const QCommandLineOption stallOption("stall", "Hold requests of NAME for SECONDS (NAME=SECONDS, repeatable).",
                                         "name=seconds");
    const QCommandLineOption filterOption("filter", "Hold back image-model prompts containing WORD (repeatable).",
                                          "word");
    const QCommandLineOption fixturesOption("fixtures", "Load records from a JSON file.", "file");
    parser.addOptions({portOption, pollsOption, failOption, stallOption, filterOption, fixturesOption});
    parser.process(app);

    bool ok = false;
    const int port = parser.value(portOption).toInt(&ok);
    if (!ok || port < 0 || port > 65535) {
        std::fprintf(stderr, "vistaloom-fake-backend: --port must be 0..65535\n");
        return 2;
    }
    fake_backend::Options options;
    options.pollCount = std::max(0, parser.value(pollsOption).toInt());
    fake_backend::FakeBackend backend(options);
    for (const QString& name : parser.values(failOption))
        backend.failName(name);
    for (const QString& stall : parser.values(stallOption)) {
        const QStringList parts = stall.split(QLatin1Char('='));
        if (parts.size() != 2 || parts.at(1).toInt() <= 0) {
            std::fprintf(stderr, "vistaloom-fake-backend: --stall takes NAME=SECONDS\n");
            return 2;
        }
        backend.stallName(parts.at(0), parts.at(1).toInt());
    }
    for (const QString& word : parser.values(filterOption))
        backend.filterPromptWord(word);
    // The demo news, gallery and ad records, so the screens that read them
    // have something to show; --fixtures adds to them.
    if (!fake_backend::demo_records::add(backend)) {
        std::fprintf(stderr, "vistaloom-fake-backend: the demo records could not be added\n");
        return 1;
    }
    if (parser.isSet(fixturesOption)) {
        QString error;
        if (!backend.loadFixtures(parser.value(fixturesOption), &error)) {
            std::fprintf(stderr, "vistaloom-fake-backend: %s\n", qPrintable(error));
            return 2;
        }
    }
    if (!backend.start(port)) {
        std::fprintf(stderr, "vistaloom-fake-backend: cannot listen on 127.0.0.1:%d\n", port);
        return 1;
    }

    QTextStream out(stdout);
    for (const auto& [key, value] : backend.settings())
        out << key << '=' << value << '\n';
    out << "ready" << Qt::endl;

    int received = 0;
    sigwait(&stopSignals, &received);
    backend.stop();
    return 0;
}
