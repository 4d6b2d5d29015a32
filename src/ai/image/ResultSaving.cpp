/*
 * Turns a generated picture into a PNG in Documents, offers that copy through an export picker and
 * reports progress in a HUD over the host widget. `resultFileStem` builds a unique name that
 * callers can hand to `saveImageToFile`, which encodes, writes and presents in that order and
 * stops at the first failure. The picker's callbacks finish the work after the method has
 * returned: they delete the copy and update or hide the HUD. They hold the HUD only through a weak
 * pointer, so it may vanish at any time.
 */
#include "ai/image/ResultSaving.h"

#include "common/StringHelpers.h"
#include "media/DocumentSaveViewController.h"
#include "platform/Services.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/files/Folders.h"
#include "platform/log/Log.h"
#include "platform/ui/LocalizedString.h"
#include "platform/ui/SystemSymbol.h"
#include "widgets/feedback/hud/PDLProgressHUD.h"

#include <QBuffer>
#include <QFile>
#include <QLabel>
#include <QTextBoundaryFinder>
#include <QUuid>
#include <QWidget>

namespace {

constexpr int stemCharacters = 40;

// The first `count` user-perceived characters of `text`, so that the cut
// never splits an emoji or a letter from its accent.
QString leadingCharacters(const QString& text, int count)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int seen = 0;
    // Each step passes one whole grapheme. A negative result means the text ended before `count`
    // was reached, so all of it is returned.
    while (seen < count) {
        if (finder.toNextBoundary() < 0)
            return text;
        ++seen;
    }
    return text.left(finder.position());
}

// Empty bytes stand for failure, whether the image is null or the encoder refused it; the caller
// tests just for that.
QByteArray pngData(const QImage& image)
{
    if (image.isNull())
        return {};
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        return {};
    return bytes;
}

// Writes the whole file or nothing.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QString error;
    if (platform::writeFileAtomically(path, bytes, &error))
        return true;
    platform::debugLog(QStringLiteral("image save write failed: ") + error);
    return false;
}

// Queued and delayed calls can run after the HUD was destroyed; the pointer is null by then and
// nothing happens.
void hideAndForget(const QPointer<PDLProgressHUD>& hud)
{
    if (hud)
        hud->hide(false);
}

} // namespace

QString resultFileStem(const std::optional<QString>& prompt)
{
    const QString uuid = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    QString stem = uuid;
    if (prompt) {
        // The cut comes before the trim, so leading spaces count towards the 40: a long prompt
        // that begins with three spaces keeps at most 37 characters after them.
        QString text = leadingCharacters(*prompt, stemCharacters).trimmed();
        text.remove(QLatin1Char('\''));
        // The UUID keeps two saves of the same prompt from sharing a file name.
        stem = asciiSlug(text) + uuid;
    }
    platform::debugLog(QStringLiteral("save image filename: ") + stem);
    return stem;
}

ResultFileSaving::ResultFileSaving(QWidget* host) : host_(host) {}

bool ResultFileSaving::saveImageToFile(const QImage& image, const QString& stem)
{
    QWidget* host = host_;
    if (!host)
        return false;

    // The HUD belongs to this save; the callbacks below reach it even when a
    // later save has replaced `hud2`.
    auto* made = new PDLProgressHUD(host->rect(), host);
    made->removeFromSuperViewOnHide = true;
    made->label->setText(platform::ui::localizedString(QStringLiteral("Saving...")));
    const QPointer<PDLProgressHUD> hud(made);
    hud2 = hud;
    // Showing is queued, so a HUD destroyed before that turn is simply skipped.
    platform::Dispatch::main([hud] {
        if (hud)
            hud->show(true);
    });

    const QByteArray png = pngData(image);
    const QString documents = platform::Services::current().folders().documents();
    const QString path = documents + QLatin1Char('/') + deletingFileExtension(stem) + QStringLiteral(".png");
    // Nothing to offer: the picker would export a file that is not there.
    if (png.isEmpty() || documents.isEmpty() || !writeFile(path, png)) {
        // Queued like the show above, so that it runs after it; hiding directly would let the
        // pending show bring the HUD up afterwards.
        platform::Dispatch::main([hud] { hideAndForget(hud); });
        return false;
    }

    auto* picker = new DocumentSaveViewController(path);
    picker->allowsMultipleSelection = false;
    picker->onPick = [hud, path](const QString& destination) {
        platform::debugLog(QStringLiteral("image saved url : ") + destination);
        // The picture now lies at the chosen destination, so the copy in Documents has served its
        // purpose.
        QFile::remove(path);
        platform::Dispatch::main([hud] {
            if (!hud)
                return;
            hud->showStatus(platform::ui::localizedString(QStringLiteral("Photo Saved")),
                            platform::ui::systemSymbolImage(QStringLiteral("checkmark.circle"), 24, Qt::white,
                                                            platform::ui::SymbolWeight::thin));
            // The delayed call captures this save's HUD and not `hud2`, which may point to a later
            // save's HUD by then.
            platform::Dispatch::mainAfter(savedStatusSeconds, [hud] { hideAndForget(hud); });
        });
    };
    // A cancel, and a copy that failed at the chosen place, end alike.
    picker->onDismiss = [hud, path] {
        QFile::remove(path);
        hideAndForget(hud);
        platform::debugLog(QStringLiteral("image save dismiss"));
    };
    picker->present(host, false);
    return true;
}
