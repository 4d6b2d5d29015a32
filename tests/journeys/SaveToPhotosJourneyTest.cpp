// Saving the picture to the photo library as a user does it: the editor's
// Save, then SAVE TO PHOTOS APP. The picture lands in the program's picture
// folder, and the editor confirms it, naming that folder.
#include "journeys/Journey.h"

#include "app/Application.h"
#include "media/ExportFileNames.h"
#include "platform/photos/PhotoLibrary.h"

#include <QLabel>

namespace journey {
namespace {

class SaveToPhotosJourney : public JourneyTest {};

TEST_F(SaveToPhotosJourney, SavingToThePhotoLibrarySaysWhereThePhotoWent)
{
    openEditor();
    platform::PhotoLibrary& library = platform::PhotoLibrary::shared();
    const int before = int(library.assets().size());
    click(QStringLiteral("Save"));
    settle(1.0);
    click(QStringLiteral("SAVE TO PHOTOS APP"));
    const QString said =
        QStringLiteral("Photo saved to ") + export_names::shownFolder(library.folder());
    bool confirmed = false;
    for (int turn = 0; turn < 40 && !confirmed; ++turn) {
        settle(0.1);
        confirmed = findReachable(said) != nullptr;
    }
    EXPECT_TRUE(confirmed) << "no \"" << said.toStdString() << "\" showed";
    settle(1.0);
    EXPECT_EQ(int(library.assets().size()), before + 1) << "the picture did not reach the photo library";
    settle(2.0);
    EXPECT_EQ(findReachable(said), nullptr) << "the confirmation stayed";
}

} // namespace
} // namespace journey
