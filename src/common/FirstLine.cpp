/*
 * Cuts before the first "\r" or "\n", so "\r\n" leaves no stray "\r".
 */
#include "common/FirstLine.h"

QString firstLine(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'\n' || c == u'\r')
            return text.left(i);
    }
    return text;
}
