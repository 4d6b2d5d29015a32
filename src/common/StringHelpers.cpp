#include "common/StringHelpers.h"

#include <QList>

#include <unicode/translit.h>
#include <unicode/unistr.h>
#include <unicode/utypes.h>

#include <memory>
#include <mutex>

namespace {

// "$" matches only at the very end of the text or before a final line break,
// as in the expression classes whose anchors ignore inner lines by default.
// QRegularExpression's "$" behaves the same without MultilineOption.
// The "//" right after "http:" or "https:" belongs to a web address.
const QString kLineComment = QStringLiteral("(?<![Hh][Tt][Tt][Pp]:)(?<![Hh][Tt][Tt][Pp][Ss]:)//.*$");
const QString kBlockComment = QStringLiteral("/\\*.*?\\*/");

bool isSlugCharacter(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'-'
        || c == u'_';
}

QString transliterate(const QString& text)
{
    static std::once_flag once;
    static std::unique_ptr<icu::Transliterator> transform;
    std::call_once(once, [] {
        UErrorCode status = U_ZERO_ERROR;
        transform.reset(icu::Transliterator::createInstance(
            icu::UnicodeString::fromUTF8("Any-Latin; Latin-ASCII; Lower;"), UTRANS_FORWARD, status));
        if (U_FAILURE(status))
            transform.reset();
    });
    if (!transform)
        return {};
    icu::UnicodeString s(reinterpret_cast<const UChar*>(text.utf16()), int32_t(text.size()));
    // transliterate() is const and keeps no state between calls.
    transform->transliterate(s);
    return QString(reinterpret_cast<const QChar*>(s.getBuffer()), s.length());
}

} // namespace

QString stripPromptComments(const QString& text)
{
    QList<QRegularExpressionMatch> matches;
    for (const QString& pattern : {kLineComment, kBlockComment}) {
        const auto expression = makeRegularExpression(pattern);
        if (!expression)
            continue;
        auto it = expression->globalMatch(text);
        while (it.hasNext())
            matches.append(it.next());
    }
    QString result = text;
    for (const auto& m : matches)
        result.replace(m.capturedStart(), m.capturedLength(), QString(m.capturedLength(), u' '));
    return result;
}

QString asciiSlug(const QString& text)
{
    const QString latin = transliterate(text);
    QStringList pieces;
    QString current;
    for (QChar c : latin) {
        if (isSlugCharacter(c)) {
            current.append(c);
        } else if (!current.isEmpty()) {
            pieces.append(current);
            current.clear();
        }
    }
    if (!current.isEmpty())
        pieces.append(current);
    const QString joined = pieces.join(u'_');
    return joined.isEmpty() ? QStringLiteral("kestrune") : joined;
}

QString deletingFileExtension(const QString& text)
{
    QStringList pieces = text.split(u'.');
    if (pieces.size() < 2)
        return text;
    pieces.removeLast();
    return pieces.join(u'.');
}

std::optional<QRegularExpression> makeRegularExpression(const QString& pattern,
                                                        QRegularExpression::PatternOptions options,
                                                        QString* error)
{
    QRegularExpression expression(pattern, options);
    if (!expression.isValid()) {
        if (error)
            *error = QStringLiteral("%1 at offset %2").arg(expression.errorString()).arg(expression.patternErrorOffset());
        return std::nullopt;
    }
    return expression;
}

QString uuidRawValue(const QUuid& uuid) { return uuid.toString(QUuid::WithoutBraces).toUpper(); }

std::optional<QUuid> uuidFromRawValue(const QString& text)
{
    // Only the canonical 36-character form is a UUID string (no braces).
    if (text.size() != 36)
        return std::nullopt;
    const QUuid uuid = QUuid::fromString(text);
    if (uuid.isNull() && text != QLatin1String("00000000-0000-0000-0000-000000000000"))
        return std::nullopt;
    return uuid;
}
