/*
 * Checks a link against the schemes its kind allows, then hands it to the desktop or to the active
 * recorder. Recorders form a stack through a shared pointer: each one saves its predecessor when
 * built and puts it back when destroyed.
 */
#include "platform/ui/LinkOpener.h"

#include "platform/log/Log.h"

#include <QDesktopServices>
#include <QUrlQuery>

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
    if (scheme == QLatin1String("mailto")) {
        // The address is the path ("mailto:a@b") or a "to" field ("mailto:?to=a@b").
        const bool addressed =
            !url.path().isEmpty() || !QUrlQuery(url).queryItemValue(QStringLiteral("to")).trimmed().isEmpty();
        return kind == LinkKind::mail && addressed;
    }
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
    // This comes after the check, so a recorder's opened list holds only links that would have
    // gone to the desktop.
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

// Nested recorders must be destroyed in reverse order of creation, or the pointer would go back to
// one that is already gone.
LinkRecorder::~LinkRecorder()
{
    activeRecorder = previous_;
}

LinkRecorder* LinkRecorder::active()
{
    return activeRecorder;
}

} // namespace platform::ui
