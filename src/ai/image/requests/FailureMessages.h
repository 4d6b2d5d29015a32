// The alert texts of failed image requests. Advice about the prompt is given
// only when the service refused the prompt itself; a server failure says that
// the service failed, with its reason when it gave one in words, and never
// shows a raw response body.
#pragma once

#include <QByteArray>
#include <QString>

namespace platform {
struct CallableError;
}

namespace image_failures {

// The prompt refused (the callable answered INVALID_ARGUMENT): rewording helps.
extern const QString promptRefused;

// A callable's failure: the prompt advice for a refused prompt, otherwise the
// service's failure with its message.
QString callableFailure(const platform::CallableError& error);

// A service that answered with an HTTP error: its status and, when the body
// is a JSON object with a text "detail", "message" or "error", that text.
QString httpFailure(int statusCode, const QByteArray& body);

// A reply that was not of the expected form.
QString unreadableReply();

} // namespace image_failures
