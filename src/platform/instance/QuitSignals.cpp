#include "platform/instance/QuitSignals.h"

#include "platform/log/Log.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform {

namespace {

// A signal handler may only write to a descriptor: the event loop reads the
// other end of this pair and quits from there.
int signalPair[2] = {-1, -1};
volatile std::sig_atomic_t quitting = 0;
struct sigaction previousTerm {}, previousInt {};

void onSignal(int number)
{
    if (quitting) {
        // The quit already asked for has not ended the process: the user
        // (or the system) insists.
        std::signal(number, SIG_DFL);
        std::raise(number);
        return;
    }
    quitting = 1;
    const char byte = char(number);
    [[maybe_unused]] const ssize_t written = ::write(signalPair[1], &byte, 1);
}

} // namespace

QuitSignals::QuitSignals(QObject* parent) : QObject(parent)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPair) != 0) {
        platformLog(QStringLiteral("Cannot watch for quit signals; a logout ends the program without its quit order"));
        return;
    }
    ::fcntl(signalPair[1], F_SETFL, O_NONBLOCK);
    quitting = 0;
    notifier_ = new QSocketNotifier(signalPair[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &QuitSignals::onSignalled);
    connect(this, &QuitSignals::quitRequested, this, [] { QCoreApplication::quit(); }, Qt::QueuedConnection);

    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, &previousTerm);
    sigaction(SIGINT, &action, &previousInt);
}

QuitSignals::~QuitSignals()
{
    if (!notifier_)
        return;
    sigaction(SIGTERM, &previousTerm, nullptr);
    sigaction(SIGINT, &previousInt, nullptr);
    delete notifier_;
    ::close(signalPair[0]);
    ::close(signalPair[1]);
    signalPair[0] = signalPair[1] = -1;
}

void QuitSignals::onSignalled()
{
    char byte = 0;
    if (::read(signalPair[0], &byte, 1) != 1)
        return;
    platformLog(QStringLiteral("Quitting on signal %1").arg(int(byte)));
    emit quitRequested(int(byte));
}

} // namespace platform
