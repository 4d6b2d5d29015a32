// The element library's icons: the editor keeps one icon per element type of
// the shown group, in catalogue order, and a tile finds its picture at the
// type's `index2`. So every shipped row's `index2` must be the type's
// position among its group's icons, or a tile shows another type's icon.
#include "catalogue/OEElementType.h"
#include "catalogue/OELoadManager.h"
#include "editor/MainViewController.h"
#include "platform/resources/Resources.h"
#include "editor/EditorSingletons.h"

#include <QHash>

#include <gtest/gtest.h>

namespace {

class ElementIconsTest : public editor_test::EditorTest {};

TEST_F(ElementIconsTest, everyRowsIconIndexIsItsPositionAmongItsGroupsIcons)
{
    OELoadManager& catalogue = OELoadManager::shared();
    catalogue.loadData();
    ASSERT_GT(catalogue.elementTypes.size(), 20);

    QHash<qint64, qint64> nextPosition;
    for (const std::shared_ptr<OEElementType>& type : catalogue.elementTypes) {
        ASSERT_TRUE(type->iconPath) << type->elementID << " has no icon";
        qint64& position = nextPosition[type->groupID];
        EXPECT_EQ(type->index2, position) << qPrintable(type->name.value_or(QString())) << " (" << type->elementID
                                          << ") in group " << type->groupID;
        ++position;
    }
}

TEST_F(ElementIconsTest, eachGroupsIconListHoldsEveryTypesOwnIconAtItsIndex)
{
    OELoadManager& catalogue = OELoadManager::shared();
    catalogue.loadData();
    editor = std::make_unique<MainViewController>();
    platform::Resources& resources = platform::Resources::shared();

    for (GroupType group : {GroupType::skies, GroupType::elements, GroupType::overlays, GroupType::reflections,
                            GroupType::text}) {
        editor->loadElementTypes(group);
        editor->loadElementIcons();
        ASSERT_FALSE(editor->elementTypeArray.isEmpty()) << int(group);
        for (const std::shared_ptr<OEElementType>& type : editor->elementTypeArray) {
            ASSERT_LT(type->index2, editor->elementIcons.size()) << type->elementID;
            const QImage own = resources.image(*type->iconPath);
            ASSERT_FALSE(own.isNull()) << qPrintable(*type->iconPath);
            EXPECT_EQ(editor->elementIcons.at(type->index2), own)
                << qPrintable(type->name.value_or(QString())) << " shows another type's icon";
        }
    }
}

} // namespace
