// The platform's rating prompt. Every request is recorded (while a
// `ReviewRequestRecorder` exists) and logged. When the setting "rate_url" names
// a web page, a small alert offers it: "Rate" opens the page through the link
// opener, "Not Now" closes the alert. Without that setting nothing is shown.
// Whether a prompt appears is this function's decision; callers neither wait
// for nor learn the outcome. Main thread only.
#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

namespace platform::ui {

class ActionSheet;

// Asks for a rating over the window of `context`; without one, over the
// application's active window. Answers the alert it presented, or nullptr.
ActionSheet* requestReview(QWidget* context = nullptr);

struct ReviewRequestRecord {
    QPointer<QWidget> context;   // as passed (may be null)
    QPointer<ActionSheet> offer; // the alert shown, or null when none was
};

class ReviewRequestRecorder {
public:
    ReviewRequestRecorder();
    ~ReviewRequestRecorder();
    ReviewRequestRecorder(const ReviewRequestRecorder&) = delete;
    ReviewRequestRecorder& operator=(const ReviewRequestRecorder&) = delete;

    static ReviewRequestRecorder* active();
    QList<ReviewRequestRecord> requests;

private:
    ReviewRequestRecorder* previous_;
};

} // namespace platform::ui
