// The type-identifier table: extensions, MIME types and file-dialog filters.
#include "platform/ui/TypeIdentifiers.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace platform::ui;

// Lists of type identifiers and bare extensions go into lookup functions, and the resulting
// extensions, MIME types and dialog filters are compared in full. The order of the results matters
// as well as their content, because whole lists are compared.
TEST(TypeIdentifiers, ExtensionsForMixedListsOfIdentifiersAndBareExtensions)
{
    struct Row {
        const char* name;
        QStringList types;
        QStringList expected;
    };
    // Results keep the order of first appearance. In the import list, public.image already
    // supplies png, tiff and tif, so the later entries add nothing.
    const Row rows[] = {
        {"png only", {"public.png"}, {"png"}},
        {"jpeg", {"public.jpeg"}, {"jpg", "jpeg"}},
        {"bare extensions, case folded, no duplicates", {"PNG", "png", "tif"}, {"png", "tif"}},
        {"image import list", {"public.image", "png", "tiff", "tif", "public.png"},
         {"png", "jpg", "jpeg", "tiff", "tif", "bmp", "gif", "heic", "heif", "webp"}},
        {"project package", {kProjectPackageType}, {"vlm"}},
        {"movies", {"public.movie"}, {"mp4", "mov", "m4v"}},
        {"movie kinds", {"com.apple.quicktime-movie", "public.mpeg", "public.mpeg-4"}, {"mov", "qt", "mpg", "mpeg", "mp4"}},
        {"unknown identifier adds nothing", {"org.example.nothing"}, {}},
        {"empty", {}, {}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(extensionsForTypes(row.types), row.expected) << row.name;
}

TEST(TypeIdentifiers, PackagesMimeTypesAndConformance)
{
    // Only package types are kept, whether given as an identifier or as a bare extension.
    EXPECT_EQ(packageExtensionsForTypes({"public.image", "vlm"}), QStringList{"vlm"});
    EXPECT_EQ(packageExtensionsForTypes({kProjectPackageType}), QStringList{"vlm"});
    EXPECT_TRUE(packageExtensionsForTypes({"public.image", "png"}).isEmpty());

    EXPECT_EQ(mimeTypeForType("public.png"), "image/png");
    EXPECT_EQ(mimeTypeForType("public.jpeg"), "image/jpeg");
    EXPECT_EQ(mimeTypeForType("public.plain-text"), "text/plain");
    // A MIME type passes through unchanged, while a bare extension such as png is not looked up
    // and gives an empty string.
    EXPECT_EQ(mimeTypeForType("image/webp"), "image/webp");
    EXPECT_EQ(mimeTypeForType(kProjectPackageType), "");
    EXPECT_EQ(mimeTypeForType("png"), "");

    // The file's extension is compared without regard to case, so JPEG matches jpeg.
    EXPECT_TRUE(pathConformsToTypes("/x/Beach.JPEG", {"public.image"}));
    EXPECT_TRUE(pathConformsToTypes("/x/p_1.vlm", {"public.png", kProjectPackageType}));
    EXPECT_FALSE(pathConformsToTypes("/x/clip.mov", {"public.image"}));
    EXPECT_FALSE(pathConformsToTypes("/x/noextension", {"public.image"}));
}

TEST(TypeIdentifiers, FileDialogNameFilters)
{
    // Three types give four filters: a combined one, one each for the two identifiers, and the
    // catch-all. The bare jpg appears only in the combined filter.
    const QStringList filters = fileDialogNameFilters({"public.png", "jpg", kProjectPackageType});
    ASSERT_EQ(filters.size(), 4);
    EXPECT_EQ(filters[0], "Supported files (*.png *.jpg *.vlm)");
    EXPECT_EQ(filters[1], "PNG images (*.png)");
    EXPECT_EQ(filters[2], "Vistaloom projects (*.vlm)");
    EXPECT_EQ(filters[3], "All files (*)");

    EXPECT_EQ(fileDialogNameFilters({}), QStringList{"All files (*)"});
    // With no extension found, the combined filter is dropped too, rather than shown with an empty
    // pattern.
    EXPECT_EQ(fileDialogNameFilters({"org.example.nothing"}), QStringList{"All files (*)"});
}
