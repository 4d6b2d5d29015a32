// The one way the program opens a link outside itself. Web links (http and
// https) go to the user's browser; a mailto link is opened only where the
// caller asks for a mail link (a "write to us" row, say). Any other scheme
// (file, javascript, data, custom handlers) and any link without a host is
// refused and logged, so a link that comes from a setting, a server record or
// a document can never start a local program or open a local file.
//
// While a `LinkRecorder` exists, links are recorded instead of opened (the
// same checks apply first). Main thread only.
#pragma once

#include <QList>
#include <QUrl>

namespace platform::ui {

enum class LinkKind {
    web,   // http and https
    mail,  // http, https and mailto
};

// True when `openLink(url, kind)` would hand the link on.
bool isOpenableLink(const QUrl& url, LinkKind kind = LinkKind::web);

// Opens `url` when it is openable; otherwise writes a log line naming the
// refused scheme (never the whole link). Answers whether the link was handed
// on to the desktop (or to the recorder).
bool openLink(const QUrl& url, LinkKind kind = LinkKind::web);

class LinkRecorder {
public:
    LinkRecorder();
    ~LinkRecorder();
    LinkRecorder(const LinkRecorder&) = delete;
    LinkRecorder& operator=(const LinkRecorder&) = delete;

    static LinkRecorder* active();

    QList<QUrl> opened;
    QList<QUrl> refused;

private:
    LinkRecorder* previous_;
};

} // namespace platform::ui
