// The names an animation export gives the files it offers and the words it
// says about where a saved file went. The save dialog proposes the file's own
// name, so the file is written under the name the user should see: the name
// of the photo the user brought in, or else of the open project, with the
// extension of what was written.
#pragma once

#include <QString>

#include <optional>

namespace export_names {

// The stem of an exported file: the photo's file name without its extension
// while it names a picture brought in from a file ("Untitled" does not), else
// the project's package name without its extension, else "Untitled"; always
// one plain file name.
QString fileStem(const std::optional<QString>& photoName, const std::optional<QString>& projectName);

// `folder` as a user reads it: native separators, the home folder as "~".
QString shownFolder(const QString& folder);

} // namespace export_names
