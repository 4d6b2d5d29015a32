// The content-type identifiers the program names ("public.image",
// "public.png", the project package type, ...) and what each means on this
// platform: file extensions, MIME types and file-dialog name filters. Lists of
// types may also hold bare extensions ("png", "tif", "vlm"), which stand for
// files with that extension.
#pragma once

#include <QString>
#include <QStringList>

namespace platform::ui {

// The type identifier of project packages (folders with the extension "vlm").
inline constexpr const char* kProjectPackageType = "com.vistaloom.vlm";

struct TypeIdentifierInfo {
    QString identifier;
    QString description;     // shown in file dialogs, e.g. "Images"
    QStringList extensions;  // lower case, without the dot
    QStringList mimeTypes;   // first one is the preferred form on the clipboard
    bool isPackage = false;  // a folder that counts as one document
};

// The known entry for an identifier, or nullptr. A bare extension is not an
// identifier and gives nullptr.
const TypeIdentifierInfo* typeIdentifierInfo(const QString& identifier);

// Lower-case extensions accepted by a list of identifiers and bare
// extensions, without duplicates, in first-seen order. Unknown identifiers add nothing.
QStringList extensionsForTypes(const QStringList& types);

// Extensions of the list that name folder packages ("vlm").
QStringList packageExtensionsForTypes(const QStringList& types);

// The preferred MIME type of an identifier ("public.png" → "image/png"); an
// identifier holding a "/" counts as a MIME type itself; otherwise empty.
QString mimeTypeForType(const QString& identifier);

// True when the file or folder at `path` is of one of the types, judged by
// its extension (case-insensitive).
bool pathConformsToTypes(const QString& path, const QStringList& types);

// Name filters for a file dialog: one combined filter first ("Supported files
// (*.png *.jpg ...)"), then one per known identifier of the list, then
// "All files (*)". Empty list → only "All files (*)".
QStringList fileDialogNameFilters(const QStringList& types);

} // namespace platform::ui
