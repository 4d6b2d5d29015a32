// Small text utilities: blanking the comments of a prompt before it goes to
// an AI service, turning a prompt into a safe file-name stem, dropping a file
// extension, building a regular expression, and the text form of a UUID.
#pragma once

#include <QRegularExpression>
#include <QString>
#include <QUuid>

#include <optional>

// The prompt with its comments replaced by as many spaces: a "//" comment on
// the last line, and "/* */" comments that do not span lines.
QString stripPromptComments(const QString& text);

// A non-empty file-name stem of lower-case ASCII letters, digits, "-" and "_".
QString asciiSlug(const QString& text);

// The text without its last "."-separated component ("a.tar.gz" gives "a.tar").
QString deletingFileExtension(const QString& text);

// The compiled expression, or nothing with the reason in `error` when the
// pattern does not compile.
std::optional<QRegularExpression> makeRegularExpression(
    const QString& pattern, QRegularExpression::PatternOptions options = QRegularExpression::NoPatternOption,
    QString* error = nullptr);

// A UUID's raw value: its canonical upper-case text without braces.
QString uuidRawValue(const QUuid& uuid);
// The UUID a text spells, or nothing when the text is not one.
std::optional<QUuid> uuidFromRawValue(const QString& text);
