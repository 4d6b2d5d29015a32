// The program's table of user-visible texts: "Localizable.strings" among the
// resources, in the classic strings-file form
//     /* comment */
//     "key" = "text";
// with the escapes \" \\ \n \t and \UXXXX (UTF-16 code unit) inside quotes.
// It is read once at start-up and installed with `setLocalizationTable`.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <optional>

namespace platform {
class Resources;
}

namespace platform::ui {

// File name of the default table among the resources.
inline constexpr const char* kStringsTableName = "Localizable.strings";

// Parses the text of a strings file (UTF-8, or UTF-16 with a byte-order
// mark). A later entry of a key replaces an earlier one. Answers none and
// sets `error` (with the line) when the text does not follow the form.
std::optional<QHash<QString, QString>> parseStringsTable(const QByteArray& data, QString* error = nullptr);

// Reads "Localizable.strings" from `resources` and installs it as the
// localization table. A missing or malformed file leaves the table in
// force untouched, logs why and answers false.
bool loadLocalizationTable(const platform::Resources& resources);

} // namespace platform::ui
