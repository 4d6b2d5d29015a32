// The first line of a text: the characters before its first line break
// ("\n", "\r\n" or "\r"), or the whole text when it has none.
#pragma once

#include <QString>

QString firstLine(const QString& text);
