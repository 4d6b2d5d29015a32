/*
 * Turns lists of type identifiers and bare extensions into file extensions, MIME types and dialog
 * filters, all read from one constant table. Lookups go through typeIdentifierInfo, an exact,
 * case-sensitive search; the functions that collect extensions try what it does not find as a bare
 * extension. Both the path check and the combined dialog filter rest on extensionsForTypes, so a
 * change in what that accepts shows in both.
 */
#include "platform/ui/TypeIdentifiers.h"

#include <QFileInfo>

namespace platform::ui {

namespace {

// The one table of type identifiers the program uses.
const QList<TypeIdentifierInfo>& table()
{
    // Built on the first call and kept for the rest of the run. It must stay static and constant,
    // because typeIdentifierInfo hands out pointers into it.
    static const QList<TypeIdentifierInfo> t = {
        {"public.image", "Images",
         {"png", "jpg", "jpeg", "tiff", "tif", "bmp", "gif", "heic", "heif", "webp"},
         {"image/png", "image/jpeg", "image/tiff", "image/bmp", "image/gif", "image/heic",
          "image/webp"},
         false},
        {"public.png", "PNG images", {"png"}, {"image/png"}, false},
        {"public.jpeg", "JPEG images", {"jpg", "jpeg"}, {"image/jpeg"}, false},
        {"public.tiff", "TIFF images", {"tiff", "tif"}, {"image/tiff"}, false},
        {"public.heic", "HEIC images", {"heic", "heif"}, {"image/heic"}, false},
        {"public.movie", "Movies", {"mp4", "mov", "m4v"},
         {"video/mp4", "video/quicktime", "video/x-m4v"}, false},
        {"public.mpeg-4", "MPEG-4 movies", {"mp4"}, {"video/mp4"}, false},
        {"public.video", "Videos", {"mp4", "mov", "m4v", "mpg", "mpeg"}, {"video/mp4", "video/quicktime", "video/mpeg"}, false},
        {"com.apple.quicktime-movie", "QuickTime movies", {"mov", "qt"}, {"video/quicktime"}, false},
        {"public.mpeg", "MPEG movies", {"mpg", "mpeg"}, {"video/mpeg"}, false},
        {"public.plain-text", "Text", {"txt", "text"}, {"text/plain"}, false},
        {"public.utf8-plain-text", "Text", {"txt", "text"}, {"text/plain"}, false},
        {"public.json", "JSON", {"json"}, {"application/json"}, false},
        {kProjectPackageType, "Vistaloom projects", {"vlm"}, {}, true},
    };
    return t;
}

// Extensions that name folder packages even when they appear bare in a list.
const QStringList& packageExtensions()
{
    // Repeats the extension of the project entry in the table, and the two must change together:
    // an identifier is resolved there, a bare extension here.
    static const QStringList e = {"vlm"};
    return e;
}

// A dot marks an identifier and a slash a MIME type, so "png" passes while "public.foo",
// "image/png" and ".png" do not.
bool isBareExtension(const QString& type)
{
    return !type.isEmpty() && !type.contains(QLatin1Char('.')) && !type.contains(QLatin1Char('/'));
}

void appendUnique(QStringList& list, const QString& value)
{
    if (!list.contains(value))
        list.append(value);
}

} // namespace

const TypeIdentifierInfo* typeIdentifierInfo(const QString& identifier)
{
    // The loop variable has to be a reference: with a copy, the returned address would dangle.
    for (const TypeIdentifierInfo& info : table()) {
        if (info.identifier == identifier)
            return &info;
    }
    return nullptr;
}

// For example, {"public.jpeg", "JPG", "tiff"} gives jpg, jpeg, tiff: "JPG" is lowered first and is
// then already in the list.
QStringList extensionsForTypes(const QStringList& types)
{
    QStringList out;
    for (const QString& type : types) {
        if (const TypeIdentifierInfo* info = typeIdentifierInfo(type)) {
            for (const QString& ext : info->extensions)
                appendUnique(out, ext);
        } else if (isBareExtension(type)) {
            appendUnique(out, type.toLower());
        }
    }
    return out;
}

QStringList packageExtensionsForTypes(const QStringList& types)
{
    QStringList out;
    for (const QString& type : types) {
        const TypeIdentifierInfo* info = typeIdentifierInfo(type);
        // A known identifier that is no package falls through to the next test, which its dot
        // makes it fail, so it adds nothing.
        if (info && info->isPackage) {
            for (const QString& ext : info->extensions)
                appendUnique(out, ext);
        } else if (isBareExtension(type) && packageExtensions().contains(type.toLower())) {
            appendUnique(out, type.toLower());
        }
    }
    return out;
}

QString mimeTypeForType(const QString& identifier)
{
    // Tested before the lookup, so a MIME type passes unchanged even when the table does not hold
    // it.
    if (identifier.contains(QLatin1Char('/')))
        return identifier;
    const TypeIdentifierInfo* info = typeIdentifierInfo(identifier);
    // The project package has no MIME types, and first() must not be called on an empty list.
    if (!info || info->mimeTypes.isEmpty())
        return {};
    return info->mimeTypes.first();
}

bool pathConformsToTypes(const QString& path, const QStringList& types)
{
    // Only the part after the last dot counts, and it is lowered to match the lower-case list.
    const QString suffix = QFileInfo(path).suffix().toLower();
    return !suffix.isEmpty() && extensionsForTypes(types).contains(suffix);
}

QStringList fileDialogNameFilters(const QStringList& types)
{
    const QString all = QStringLiteral("All files (*)");
    const QStringList extensions = extensionsForTypes(types);
    if (extensions.isEmpty())
        return {all};

    auto patterns = [](const QStringList& exts) {
        QStringList p;
        for (const QString& e : exts)
            p.append(QStringLiteral("*.") + e);
        return p.join(QLatin1Char(' '));
    };

    QStringList filters;
    filters.append(QStringLiteral("Supported files (%1)").arg(patterns(extensions)));
    QStringList seenDescriptions;
    for (const QString& type : types) {
        const TypeIdentifierInfo* info = typeIdentifierInfo(type);
        // Two identifiers share the description "Text", so a list with both gets one such filter.
        // Bare extensions have no entry and appear only in the combined filter.
        if (!info || seenDescriptions.contains(info->description))
            continue;
        seenDescriptions.append(info->description);
        // The two-argument form fills both places in one pass, so a percent sign in the
        // description is not taken for a placeholder.
        filters.append(QStringLiteral("%1 (%2)").arg(info->description, patterns(info->extensions)));
    }
    filters.append(all);
    return filters;
}

} // namespace platform::ui
