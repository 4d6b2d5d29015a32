// The category tabs over the element library and the preset picker: the
// titles per group, the button a library section lights, the cell lookups
// with their fallbacks, and the shipped catalogue cut exactly to the tabs
// (each tab one category, items numbered densely from 0).
#include "editor/EditorCategoryTabs.h"

#include "catalogue/OEElementType.h"
#include "catalogue/OELoadManager.h"
#include "catalogue/OEPreset.h"
#include "support/TestEnvironment.h"

#include <QMap>
#include <QSet>

#include <gtest/gtest.h>

namespace {

using namespace category_tabs;

TEST(CategoryTitlesTest, TitlesPerGroup)
{
    struct Row {
        GroupType group;
        QStringList titles;
    };
    for (const Row& row : {Row{GroupType::skies, {"Skies", "Cities"}},
                           Row{GroupType::elements, {"Sky", "Birds", "Vantons"}},
                           Row{GroupType::overlays, {"Flares"}},
                           Row{GroupType::reflections, {"Water"}},
                           Row{GroupType::text, {}}})
        EXPECT_EQ(elementCategoryTitles(row.group), row.titles) << int(row.group);
    EXPECT_EQ(filterCategoryTitles(), (QStringList{"VINTAGE", "FILM", "B&W", "SURREAL", "NEON"}));
}

TEST(CategoryTitlesTest, SectionLightsItsButtonOrTheFirst)
{
    struct Row {
        qint64 section;
        int button;
    };
    for (const Row& row : {Row{-1, 0}, Row{0, 0}, Row{1, 1}, Row{2, 2}, Row{5, 5}, Row{6, 0}, Row{7, 0},
                           Row{std::numeric_limits<qint64>::max(), 0}})
        EXPECT_EQ(elementButtonForSection(row.section), row.button) << row.section;
}

std::shared_ptr<OEElementType> type(qint64 id, qint64 group, qint64 section, qint64 item)
{
    auto t = std::make_shared<OEElementType>();
    t->elementID = id;
    t->groupID = group;
    t->categoryID = section;
    t->categoryItem = item;
    return t;
}

std::shared_ptr<OEPreset> preset(qint64 id, qint64 section, qint64 item)
{
    auto p = std::make_shared<OEPreset>();
    p->presetID = id;
    p->categoryID = section;
    p->categoryItem = item;
    return p;
}

TEST(CategoryLookupTest, CellsFindTheirRecordOrTheFirstOfTheList)
{
    // Two records share (0, 1) in group 1: the first in catalogue order wins.
    const QList<std::shared_ptr<OEElementType>> catalogue = {type(10, 0, 0, 1), type(11, 1, 0, 1), type(12, 1, 0, 1),
                                                             type(13, 1, 2, 0)};
    const QList<std::shared_ptr<OEElementType>> shown = {type(90, 1, 5, 5), type(91, 1, 5, 6)};
    struct Row {
        qint64 section, item, group;
        qint64 expected; // element ID; 0 for none
    };
    for (const Row& row : {Row{0, 1, 1, 11}, Row{0, 1, 0, 10}, Row{2, 0, 1, 13}, Row{2, 0, 0, 90}, Row{0, 2, 1, 90},
                           Row{1, 0, 1, 90}}) {
        const auto found = elementTypeAt(catalogue, row.section, row.item, row.group, shown);
        ASSERT_TRUE(found);
        EXPECT_EQ(found->elementID, row.expected) << row.section << "," << row.item << " group " << row.group;
    }
    // A catalogue not loaded: the first of the shown list; nothing at all: none.
    EXPECT_EQ(elementTypeAt({}, 0, 0, 1, shown)->elementID, 90);
    EXPECT_EQ(elementTypeAt({}, 0, 0, 1, {}), nullptr);

    const QList<std::shared_ptr<OEPreset>> presets = {preset(0, 0, 0), preset(1, 0, 1), preset(2, 1, 0)};
    const QList<std::shared_ptr<OEPreset>> all = {preset(7, 0, 0)};
    EXPECT_EQ(presetAt(presets, 0, 1, all)->presetID, 1);
    EXPECT_EQ(presetAt(presets, 1, 0, all)->presetID, 2);
    EXPECT_EQ(presetAt(presets, 1, 1, all)->presetID, 7);
    EXPECT_EQ(presetAt({}, 0, 0, all)->presetID, 7);
    EXPECT_EQ(presetAt(presets, 4, 0, {}), nullptr);
}

// The shipped tables of the build's resource folder.
class ShippedCategoriesTest : public testing_support::ServicesTest {
protected:
    void SetUp() override
    {
        OELoadManager::resetShared();
        OELoadManager::shared().loadData();
        ASSERT_FALSE(OELoadManager::shared().elementTypes.isEmpty());
        ASSERT_FALSE(OELoadManager::shared().presetTypes.isEmpty());
    }
    void TearDown() override { OELoadManager::resetShared(); }
};

// Items of one section must be 0, 1, … n − 1, each once.
void expectDense(const QMap<qint64, QList<qint64>>& itemsBySection, const QString& where)
{
    for (auto it = itemsBySection.begin(); it != itemsBySection.end(); ++it) {
        QList<qint64> items = it.value();
        std::sort(items.begin(), items.end());
        for (qsizetype i = 0; i < items.size(); ++i)
            EXPECT_EQ(items[i], i) << qPrintable(where) << " section " << it.key();
    }
}

TEST_F(ShippedCategoriesTest, ElementCategoriesAreTheTabs)
{
    const auto& m = OELoadManager::shared();
    struct Group {
        GroupType group;
        const char* name;
    };
    for (const Group& g : {Group{GroupType::skies, "SKIES"}, Group{GroupType::elements, "ELEMENTS"},
                           Group{GroupType::overlays, "OVERLAYS"}, Group{GroupType::reflections, "REFLECTION"}}) {
        const QStringList titles = elementCategoryTitles(g.group);
        QMap<qint64, QList<qint64>> items;
        for (const auto& t : m.elementTypes) {
            if (t->groupID != qint64(g.group))
                continue;
            EXPECT_EQ(t->groupType, QString::fromLatin1(g.name)) << t->elementID;
            ASSERT_TRUE(t->categoryID >= 0 && t->categoryID < titles.size())
                << g.name << " " << t->elementID << " in section " << t->categoryID;
            EXPECT_EQ(t->category, titles[t->categoryID]) << t->elementID;
            items[t->categoryID] << t->categoryItem;
        }
        EXPECT_EQ(items.size(), titles.size()) << g.name << ": a tab without a category";
        expectDense(items, QString::fromLatin1(g.name));
        // The library's section count agrees (it needs the group's rows in category order).
        EXPECT_EQ(m.getCategoryCountByGroupType(QString::fromLatin1(g.name)), titles.size()) << g.name;
        // Every cell of every tab finds its own record.
        for (auto it = items.begin(); it != items.end(); ++it)
            for (qint64 item = 0; item < it.value().size(); ++item) {
                const auto found = elementTypeAt(m.elementTypes, it.key(), item, qint64(g.group), {});
                ASSERT_TRUE(found);
                EXPECT_EQ(found->categoryID, it.key());
                EXPECT_EQ(found->categoryItem, item);
            }
    }
}

TEST_F(ShippedCategoriesTest, PresetCategoriesAreTheTabsAndNumberedInTheirOrder)
{
    const auto& presets = OELoadManager::shared().presetTypes;
    const QStringList titles = filterCategoryTitles();
    ASSERT_EQ(presets.first()->name, "Original");
    EXPECT_EQ(presets.first()->presetID, 0);
    EXPECT_EQ(presets.first()->categoryID, 0);
    EXPECT_EQ(presets.first()->categoryItem, 0);
    QMap<qint64, QList<qint64>> items;
    std::pair<qint64, qint64> previous{-1, -1};
    for (const auto& p : presets) {
        ASSERT_TRUE(p->categoryID >= 0 && p->categoryID < titles.size()) << qPrintable(p->name.value_or(""));
        EXPECT_EQ(p->category.value_or(QString()).toUpper(), titles[p->categoryID]) << qPrintable(*p->name);
        items[p->categoryID] << p->categoryItem;
        // Numbers run tab by tab, item by item.
        const std::pair<qint64, qint64> place{p->categoryID, p->categoryItem};
        EXPECT_LT(previous, place) << qPrintable(*p->name);
        previous = place;
    }
    EXPECT_EQ(items.size(), titles.size());
    expectDense(items, QStringLiteral("presets"));
}

} // namespace
