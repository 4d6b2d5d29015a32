#include "platform/ui/LinkOpener.h"

#include "platform/log/Log.h"

#include <QDesktopServices>

namespace platform::ui {

namespace {
LinkRecorder* activeRecorder = nullptr;
} // namespace

bool isOpenableLink(const QUrl& url, LinkKind kind)
{
    if (!url.isValid())
        return false;
    // QUrl keeps schemes in lower case, so "HTTPS:" reads as "https".
    const QString scheme = url.scheme();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        return !url.host().isEmpty();
    if (scheme == QLatin1String("mailto"))
        return kind == LinkKind::mail && !url.path().isEmpty();
    return false;
}

bool openLink(const QUrl& url, LinkKind kind)
{
    if (!isOpenableLink(url, kind)) {
        const QString scheme = url.scheme().isEmpty() ? QStringLiteral("(none)") : url.scheme();
        platformLog(QStringLiteral("openLink: refused a link with scheme \"%1\"%2")
                        .arg(scheme, scheme == QLatin1String("mailto") ? QStringLiteral(" (not a mail link here)")
                                                                       : QString()));
        if (activeRecorder)
            activeRecorder->refused.append(url);
        return false;
    }
    if (activeRecorder) {
        activeRecorder->opened.append(url);
        return true;
    }
    if (!QDesktopServices::openUrl(url)) {
        platformLog(QStringLiteral("openLink: the desktop could not open a %1 link").arg(url.scheme()));
        return false;
    }
    return true;
}

LinkRecorder::LinkRecorder() : previous_(activeRecorder)
{
    activeRecorder = this;
}

LinkRecorder::~LinkRecorder()
{
    activeRecorder = previous_;
}

LinkRecorder* LinkRecorder::active()
{
    return activeRecorder;
}

} // namespace platform::ui
