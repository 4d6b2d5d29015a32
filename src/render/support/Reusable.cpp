// Reuse identifiers from type descriptions; see Reusable.h.
#include "render/support/Reusable.h"

#include <QRegularExpression>

namespace Reusable {

QStringList captures(const QString& pattern, const QString& text)
{
    const QRegularExpression re(pattern, QRegularExpression::CaseInsensitiveOption);
    if (!re.isValid())
        return {};
    QStringList out;
    auto it = re.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        // Index 0 is the whole match, so it is added even when the pattern has no groups.
        for (int i = 0; i <= m.lastCapturedIndex(); ++i)
            out.append(m.captured(i));
    }
    return out;
}

QString reuseIdentifier(const QString& typeDescription)
{
    // For "(Cell in _1A2B)" the list is the whole text and then "Cell", which is why the last
    // entry is the name. The anchors allow one match at most.
    const QStringList found = captures(QStringLiteral("^\\(([\\w\\d]+)\\sin\\s_[0-9A-F]+\\)$"),
                                       typeDescription);
    if (found.isEmpty())
        return typeDescription;
    return found.last();
}

} // namespace Reusable
