// Turns the signals that ask a process to end (SIGTERM at a logout or from a
// service manager, SIGINT from a terminal) into an ordinary quit of the
// event loop, so the program's quit order runs: waiting changes are saved,
// the stores land and the one-copy lock and socket are let go, as when the
// user quits. A second signal while that quit is under way ends the process
// at once, the way the signal would have without us.
#pragma once

#include <QObject>

class QSocketNotifier;

namespace platform {

class QuitSignals : public QObject {
    Q_OBJECT
public:
    // Installs the handlers; the previous ones come back when this goes.
    explicit QuitSignals(QObject* parent = nullptr);
    ~QuitSignals() override;
    QuitSignals(const QuitSignals&) = delete;
    QuitSignals& operator=(const QuitSignals&) = delete;

signals:
    // A signal asked the process to end; the application's quit follows.
    void quitRequested(int signal);

private:
    void onSignalled();

    QSocketNotifier* notifier_ = nullptr;
};

} // namespace platform
