// The names the animation export proposes for its files: the photo the user
// brought in, else the open project, else "Untitled", always one plain name;
// and folders shown as a user reads them.
#include "media/ExportFileNames.h"

#include <QDir>

#include <gtest/gtest.h>

#include <optional>

TEST(ExportFileNames, TheStemIsThePhotosNameElseTheProjectsElseUntitled)
{
    struct Case {
        const char* name;
        std::optional<QString> photo;
        std::optional<QString> project;
        QString stem;
    };
    const Case cases[] = {
        {"a photo brought in", QStringLiteral("harbour at dawn.jpg"), QStringLiteral("Vistaloom_5C1D.vlm"),
         QStringLiteral("harbour at dawn")},
        {"a photo with two dots", QStringLiteral("trip.2024.png"), std::nullopt, QStringLiteral("trip.2024")},
        {"a photo without extension", QStringLiteral("Kite"), std::nullopt, QStringLiteral("Kite")},
        {"an opened project", QStringLiteral("Untitled"), QStringLiteral("Vistaloom_5C1D.vlm"),
         QStringLiteral("Vistaloom_5C1D")},
        {"a project and no photo", std::nullopt, QStringLiteral("Vistaloom_77.vlm"), QStringLiteral("Vistaloom_77")},
        {"nothing named", std::nullopt, std::nullopt, QStringLiteral("Untitled")},
        {"an untitled photo alone", QStringLiteral("Untitled"), std::nullopt, QStringLiteral("Untitled")},
        {"a name holding a path", QStringLiteral("../../etc/passwd.jpg"), std::nullopt, QStringLiteral("passwd")},
        {"a name of dots only", QStringLiteral(".."), QStringLiteral("Vistaloom_9.vlm"),
         QStringLiteral("Vistaloom_9")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString stem = export_names::fileStem(c.photo, c.project);
        EXPECT_EQ(stem, c.stem);
        EXPECT_FALSE(stem.contains(QLatin1Char('/')));
    }
}

TEST(ExportFileNames, FoldersInTheHomeFolderShowFromTilde)
{
    const QString home = QDir::homePath();
    EXPECT_EQ(export_names::shownFolder(home + QStringLiteral("/Pictures/Vistaloom")),
              QDir::toNativeSeparators(QStringLiteral("~/Pictures/Vistaloom")));
    EXPECT_EQ(export_names::shownFolder(home), QStringLiteral("~"));
    EXPECT_EQ(export_names::shownFolder(QStringLiteral("/srv/pictures/")), QStringLiteral("/srv/pictures"));
    // A sibling whose name only starts like the home folder is not inside it.
    EXPECT_EQ(export_names::shownFolder(home + QStringLiteral("x/pictures")), home + QStringLiteral("x/pictures"));
}
