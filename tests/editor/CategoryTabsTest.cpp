// The category tabs over the element library and the preset picker: the
// titles per group, the button a library section lights, the cell lookups
// with their fallbacks, and the shipped catalogue cut exactly to the tabs
// (each tab one category, items numbered densely from 0).
#include "editor/EditorCategoryTabs.h"

#include "catalogue/OEElementType.h"
#include "catalogue/OELoadManager.h"
#include "catalogue/OEPreset.h"
#include "editor/MainViewController.h"
#include "support/LogLines.h"
#include "support/TestEnvironment.h"
#include "widgets/controls/CategoryButton.h"
#include "widgets/controls/CollectionView.h"
#include "widgets/controls/CollectionViewCell.h"
#include "widgets/controls/CollectionViewFlowLayout.h"

#include <QMap>
#include <QPalette>
#include <QScrollArea>
#include <QSet>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace category_tabs;

// The tests climb from plain functions to the real editor. First the title and lookup functions
// run on small hand-made records, then the shipped catalogue is held against those titles, and
// last an editor built over that catalogue has its tabs pressed. The catalogue lives in the shared
// OELoadManager, which the fixtures load before each test and reset after it. The editor fixture
// is itself the data source of both pickers, so the catalogue must be loaded before they are
// filled. A tab's position, its section and its index in the title list are one and the same
// number throughout.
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
    // The preset titles are already in capitals, unlike the element titles above; the catalogue
    // test below upper-cases the category names before it compares them.
    EXPECT_EQ(filterCategoryTitles(), (QStringList{"VINTAGE", "FILM", "B&W", "SURREAL", "NEON"}));
}

TEST(CategoryTitlesTest, SectionLightsItsButtonOrTheFirst)
{
    struct Row {
        qint64 section;
        int button;
    };
    // Sections 0 to 5 have a button each. Anything outside that range, negative or huge, falls
    // back to button 0 instead of indexing past the six buttons.
    for (const Row& row : {Row{-1, 0}, Row{0, 0}, Row{1, 1}, Row{2, 2}, Row{5, 5}, Row{6, 0}, Row{7, 0},
                           Row{std::numeric_limits<qint64>::max(), 0}})
        EXPECT_EQ(elementButtonForSection(row.section), row.button) << row.section;
}

// The arguments run ID, group, section, item, whereas elementTypeAt takes section, item and then
// group.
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
    // The shown records sit at places no row asks for, so an ID of 90 can only come from the
    // fallback to the first of this list.
    const QList<std::shared_ptr<OEElementType>> shown = {type(90, 1, 5, 5), type(91, 1, 5, 6)};
    struct Row {
        qint64 section, item, group;
        qint64 expected; // element ID; 0 for none
    };
    // Section, item and group must all match. Place (0, 1) is record 11 in group 1 but record 10
    // in group 0, and (2, 0) exists only in group 1, so asking for it in group 0 ends at 90.
    for (const Row& row : {Row{0, 1, 1, 11}, Row{0, 1, 0, 10}, Row{2, 0, 1, 13}, Row{2, 0, 0, 90}, Row{0, 2, 1, 90},
                           Row{1, 0, 1, 90}}) {
        const auto found = elementTypeAt(catalogue, row.section, row.item, row.group, shown);
        ASSERT_TRUE(found);
        EXPECT_EQ(found->elementID, row.expected) << row.section << "," << row.item << " group " << row.group;
    }
    // A catalogue not loaded: the first of the shown list; nothing at all: none.
    EXPECT_EQ(elementTypeAt({}, 0, 0, 1, shown)->elementID, 90);
    // With no catalogue and no shown list the result is null, so a caller that may have both empty
    // has to check before it reads the record.
    EXPECT_EQ(elementTypeAt({}, 0, 0, 1, {}), nullptr);

    const QList<std::shared_ptr<OEPreset>> presets = {preset(0, 0, 0), preset(1, 0, 1), preset(2, 1, 0)};
    // Preset 7 stands at (0, 0) too, but it is returned only when the first list has no match, as
    // for (1, 1) or an empty first list.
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
        // The manager is shared by the whole process, so it is emptied first: rows left by another
        // test must not mix with the ones loaded here.
        OELoadManager::resetShared();
        OELoadManager::shared().loadData();
        // The tests below loop over these tables and would pass without checking anything if they
        // were empty.
        ASSERT_FALSE(OELoadManager::shared().elementTypes.isEmpty());
        ASSERT_FALSE(OELoadManager::shared().presetTypes.isEmpty());
    }
    void TearDown() override { OELoadManager::resetShared(); }
};

// Items of one section must be 0, 1, … n − 1, each once.
void expectDense(const QMap<qint64, QList<qint64>>& itemsBySection, const QString& where)
{
    for (auto it = itemsBySection.begin(); it != itemsBySection.end(); ++it) {
        // A sorted copy is enough, since catalogue order is not the point here. Items 0, 2, 1
        // pass; 0, 1, 1 fail at index 2, where 1 is found instead of 2; and 1, 2 fail at index 0.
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
            // The enumerators of GroupType double as the group numbers in the table, which is what
            // this cast relies on.
            if (t->groupID != qint64(g.group))
                continue;
            EXPECT_EQ(t->groupType, QString::fromLatin1(g.name)) << t->elementID;
            // This has to stop the test, because the next check uses the section as an index into
            // the titles.
            ASSERT_TRUE(t->categoryID >= 0 && t->categoryID < titles.size())
                << g.name << " " << t->elementID << " in section " << t->categoryID;
            EXPECT_EQ(t->category, titles[t->categoryID]) << t->elementID;
            items[t->categoryID] << t->categoryItem;
        }
        // Every section was in range above, so equal counts mean that each tab has at least one
        // item.
        EXPECT_EQ(items.size(), titles.size()) << g.name << ": a tab without a category";
        expectDense(items, QString::fromLatin1(g.name));
        // The library's section count agrees (it needs the group's rows in category order).
        EXPECT_EQ(m.getCategoryCountByGroupType(QString::fromLatin1(g.name)), titles.size()) << g.name;
        // Every cell of every tab finds its own record.
        for (auto it = items.begin(); it != items.end(); ++it)
            for (qint64 item = 0; item < it.value().size(); ++item) {
                // The fallback list is left empty on purpose: a miss then gives null and fails,
                // where a fallback record could hide it.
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
    // The unedited look comes first, with ID 0 at place (0, 0).
    ASSERT_EQ(presets.first()->name, "Original");
    EXPECT_EQ(presets.first()->presetID, 0);
    EXPECT_EQ(presets.first()->categoryID, 0);
    EXPECT_EQ(presets.first()->categoryItem, 0);
    QMap<qint64, QList<qint64>> items;
    // Starts below (0, 0), so that the first preset passes the order check as well.
    std::pair<qint64, qint64> previous{-1, -1};
    for (const auto& p : presets) {
        ASSERT_TRUE(p->categoryID >= 0 && p->categoryID < titles.size()) << qPrintable(p->name.value_or(""));
        EXPECT_EQ(p->category.value_or(QString()).toUpper(), titles[p->categoryID]) << qPrintable(*p->name);
        items[p->categoryID] << p->categoryItem;
        // Numbers run tab by tab, item by item.
        const std::pair<qint64, qint64> place{p->categoryID, p->categoryItem};
        // Pairs compare by section first and then by item, so (0, 5) comes before (1, 0). The
        // comparison is strict, which also rejects two presets at one place.
        EXPECT_LT(previous, place) << qPrintable(*p->name);
        previous = place;
    }
    EXPECT_EQ(items.size(), titles.size());
    // Rising order alone would accept a gap such as items 0 and 2; this check does not.
    expectDense(items, QStringLiteral("presets"));
}

// The editor with its code-built layout over the shipped catalogue; the two
// pickers are plain horizontal collections of 74-point cells whose sections
// hold the catalogue's categories, as the editor's pickers do.
class EditorTabsTest : public ShippedCategoriesTest, public CollectionViewDataSource {
protected:
    void SetUp() override
    {
        // The catalogue comes first, since the item counts of the pickers are read from it, and
        // the layout is built before the pickers because its views are their parents.
        ShippedCategoriesTest::SetUp();
        editor = std::make_unique<MainViewController>();
        editor->buildScreenLayout();
        editor->elementCollectionView = picker(editor->elementsView);
        editor->filterCollectionView = picker(editor->filtersView);
        // Both pickers must be assigned before either is reloaded: the data source below tells
        // them apart by comparing against filterCollectionView.
        editor->elementCollectionView->reloadData();
        editor->filterCollectionView->reloadData();
        // Installed last, so the log starts after the set-up and the tests can count its lines
        // from 0.
        previousHandler = qInstallMessageHandler(captureMessage);
    }
    void TearDown() override
    {
        // The handler is put back before anything is destroyed, and the editor goes while the
        // catalogue its pickers count from is still loaded. The log is static and would otherwise
        // carry its lines into the next test.
        qInstallMessageHandler(previousHandler);
        log().clear();
        editor.reset();
        ShippedCategoriesTest::TearDown();
    }
    CollectionView* picker(QWidget* parent)
    {
        auto layout = std::make_unique<CollectionViewFlowLayout>();
        // Scrolling sideways lets a section's start be read as one x offset, which is what the tab
        // tests compare.
        layout->setScrollDirection(Qt::Horizontal);
        layout->itemSize = QSizeF(74, 74);
        layout->minimumInteritemSpacing = 0;
        layout->minimumLineSpacing = 0;
        auto* view = new CollectionView(std::move(layout), parent);
        // A height of 80 holds a single row of 74-point cells, and a width of 400 shows only
        // between five and six of them, so reaching a later section needs a real scroll.
        view->setGeometry(0, 0, 400, 80);
        // The identifier must be the one cellForItemAtIndexPath asks for below.
        view->registerCell(QStringLiteral("cell"), [] { return new CollectionViewCell; });
        view->setDataSource(this);
        return view;
    }
    // CollectionViewDataSource: the element library shows the elements group.
    int numberOfSections(CollectionView* view) override
    {
        // These counts match the number of preset titles and of titles in the elements group; a
        // tab added to either needs its count changed here too.
        return view == editor->filterCollectionView ? 5 : 3;
    }
    int numberOfItemsInSection(CollectionView* view, int section) override
    {
        int count = 0;
        if (view == editor->filterCollectionView) {
            for (const auto& p : OELoadManager::shared().presetTypes)
                count += p->categoryID == section;
        } else {
            // The library always counts the elements group, whatever group the tabs are titled
            // for. Tests that compare scroll positions therefore title the bar for that group
            // first.
            for (const auto& t : OELoadManager::shared().elementTypes)
                count += t->groupID == qint64(GroupType::elements) && t->categoryID == section;
        }
        return count;
    }
    CollectionViewCell* cellForItemAtIndexPath(CollectionView* view, IndexPath indexPath) override
    {
        return view->dequeueReusableCell(QStringLiteral("cell"), indexPath);
    }

    QList<CategoryButton*> elementButtons() const
    {
        // List positions equal section numbers, so index 0 is categoryButton1; the helpers and
        // expected values below count from 0 as well.
        return {editor->categoryButton1, editor->categoryButton2, editor->categoryButton3,
                editor->categoryButton4, editor->categoryButton5, editor->categoryButton6};
    }
    QList<CategoryButton*> presetButtons() const
    {
        return {editor->filterCategoryButton1, editor->filterCategoryButton2, editor->filterCategoryButton3,
                editor->filterCategoryButton4, editor->filterCategoryButton5};
    }
    // Captions of the buttons not hidden, in order.
    static QStringList shownTitles(const QList<CategoryButton*>& buttons)
    {
        QStringList titles;
        for (const CategoryButton* b : buttons)
            if (!b->isHidden())
                titles << b->titleLabel2->text();
        return titles;
    }
    // The caption's font is the look's font (its letter spacing aside).
    static void expectLook(const QFont& caption, const QFont& look, int button)
    {
        // The fonts are compared trait by trait, because comparing them whole would also compare
        // the letter spacing.
        EXPECT_EQ(caption.family(), look.family()) << button;
        EXPECT_EQ(caption.weight(), look.weight()) << button;
        EXPECT_EQ(caption.pointSizeF(), look.pointSizeF()) << button;
    }
    // Positions (0-based) of the active buttons.
    static QList<int> active(const QList<CategoryButton*>& buttons)
    {
        // Besides collecting positions, each call checks the caption font of every button: bold
        // for an active one, normal for the rest. An expectation on the result thus covers the
        // look too.
        QList<int> on;
        for (int i = 0; i < buttons.size(); ++i) {
            if (buttons[i]->isActive) {
                on << i;
                expectLook(buttons[i]->titleLabel2->font(), *buttons[i]->FONT_BOLD, i);
            } else {
                expectLook(buttons[i]->titleLabel2->font(), *buttons[i]->FONT_NORMAL, i);
            }
        }
        return on;
    }
    // Where item 0 of `section` starts along the picker.
    static double sectionStart(CollectionView* view, int section)
    {
        const auto item = view->collectionViewLayout()->layoutAttributesForItemAtIndexPath({section, 0});
        EXPECT_TRUE(item) << "no item 0 in section " << section;
        // A missing item yields -1, which no real start or offset equals, so the caller's own
        // comparison fails as well.
        return item ? item->frame.left() : -1;
    }
    void expectBarBackground()
    {
        // Qt paints the palette's window colour behind a child widget only with this flag set, so
        // the colour check alone would not prove that the bar is tinted.
        EXPECT_TRUE(editor->elementCategoryView->autoFillBackground());
        EXPECT_EQ(editor->elementCategoryView->palette().color(QPalette::Window), QColor::fromRgbF(0, 0, 0, 0.2));
    }

    static QStringList& log()
    {
        // A message handler is a plain function pointer and cannot reach the fixture object, so
        // the lines are kept in a static list.
        static QStringList lines;
        return lines;
    }
    static void captureMessage(QtMsgType, const QMessageLogContext&, const QString& message) { log() << message; }

    std::unique_ptr<MainViewController> editor;
    // Holds what qInstallMessageHandler returned; passing it back in TearDown restores the earlier
    // handler.
    QtMessageHandler previousHandler = nullptr;
    // The program's own lines are captured too.
    testing_support::ProgramLogLines programLogLines;
};

TEST_F(EditorTabsTest, EachGroupTitlesItsBarFromScratch)
{
    struct Row {
        GroupType group;
        QStringList shown;
    };
    // Each group follows one with more (or other) titles, so stale titles would show.
    const QList<Row> rows = {{GroupType::elements, {"SKY", "BIRDS", "VANTONS"}},
                             {GroupType::skies, {"SKIES", "CITIES"}},
                             {GroupType::elements, {"SKY", "BIRDS", "VANTONS"}},
                             {GroupType::overlays, {"FLARES"}},
                             {GroupType::reflections, {"WATER"}},
                             {GroupType::text, {}},
                             {GroupType::skies, {"SKIES", "CITIES"}}};
    for (const Row& row : rows) {
        // An active button from before must not survive the new titles.
        editor->highlightCategoryButton(2);
        // New titles must also hide the buttons the group does not use and switch off the
        // highlight. After elements, skies has to lose its third button, and text shows none at
        // all.
        editor->setElementCategoryTabs(row.group);
        // The captions are upper-cased on the way to the button: the title list says "Sky", the
        // label "SKY".
        EXPECT_EQ(shownTitles(elementButtons()), row.shown) << int(row.group);
        EXPECT_TRUE(active(elementButtons()).isEmpty()) << int(row.group);
        // The caption lives in titleLabel2; the button's own text stays empty.
        for (const CategoryButton* b : elementButtons())
            EXPECT_TRUE(b->text().isEmpty());
        expectBarBackground();
    }

    editor->clearCategoryButtons();
    EXPECT_TRUE(shownTitles(elementButtons()).isEmpty());
}

TEST_F(EditorTabsTest, StartUpTitlesAndHighlighting)
{
    // The bar starts with the titles of the skies group and with nothing lit.
    editor->setupElementCategoryTabs();
    EXPECT_EQ(editor->categoryButton1->titleLabel2->text(), "SKIES");
    EXPECT_EQ(editor->categoryButton2->titleLabel2->text(), "CITIES");
    EXPECT_TRUE(active(elementButtons()).isEmpty());
    expectBarBackground();

    struct Row {
        int section;
        int button;
    };
    // Sections 3 and 5 light their buttons although only two are titled now, so highlighting goes
    // by position and not by title. From 6 on, and below 0, the first button is lit.
    for (const Row& row : {Row{0, 0}, Row{1, 1}, Row{3, 3}, Row{5, 5}, Row{6, 0}, Row{7, 0}, Row{-1, 0}}) {
        // Only the tab actions move the library. Highlighting has to leave the offset alone so
        // that it can be used without making the picker jump.
        const double before = editor->elementCollectionView->contentOffset().x();
        editor->highlightCategoryButton(row.section);
        EXPECT_EQ(active(elementButtons()), QList<int>{row.button}) << row.section;
        EXPECT_EQ(editor->elementCollectionView->contentOffset().x(), before) << "highlighting never scrolls";
    }
    editor->resetCategoryButtons();
    EXPECT_TRUE(active(elementButtons()).isEmpty());
}

TEST_F(EditorTabsTest, ElementTabsJumpTheLibraryToTheirSection)
{
    // The start-up step wires the buttons and the next call replaces its titles, so the bar
    // matches the group the picker shows.
    editor->setupElementCategoryTabs();
    editor->setElementCategoryTabs(GroupType::elements);
    editor->onCategory3();
    EXPECT_EQ(active(elementButtons()), QList<int>{2});
    EXPECT_EQ(editor->categoryButton3->titleLabel2->text(), "VANTONS");
    CollectionView* library = editor->elementCollectionView;
    // Were the section to start at 0, the offset check below would hold even if the picker had not
    // moved.
    ASSERT_GT(sectionStart(library, 2), 0);
    EXPECT_EQ(library->contentOffset().x(), sectionStart(library, 2));
    EXPECT_TRUE(library->indexPathsForVisibleItems().contains(IndexPath{2, 0}));
    // The action logs the offset of the tab bar first and then its sender. Reading with value()
    // gives an empty string for a missing line, so the test fails there instead of aborting.
    EXPECT_EQ(log().value(0), "elementCategoryScrollView.contentOffset.x 0");
    EXPECT_TRUE(log().value(1).contains("categoryButton3")) << qPrintable(log().join('|'));

    // A click reaches the same action through the wiring of the start-up.
    QTest::mouseClick(editor->categoryButton2, Qt::LeftButton);
    EXPECT_EQ(active(elementButtons()), QList<int>{1});
    EXPECT_EQ(library->contentOffset().x(), sectionStart(library, 1));

    // Lights the first tab and also scrolls the library back to its start.
    editor->selectFirstElementCategory();
    EXPECT_EQ(active(elementButtons()), QList<int>{0});
    EXPECT_EQ(library->contentOffset().x(), 0);

    // Every action picks its own button and section.
    const QList<void (MainViewController::*)()> actions = {
        &MainViewController::onCategory1, &MainViewController::onCategory2, &MainViewController::onCategory3,
        &MainViewController::onCategory4, &MainViewController::onCategory5, &MainViewController::onCategory6};
    // The picker has only three sections, so the last three actions aim past its end. Just the
    // highlight is checked for them, and they must still light their own button.
    for (int n = 0; n < actions.size(); ++n) {
        (editor.get()->*actions[n])();
        EXPECT_EQ(active(elementButtons()), QList<int>{n}) << "onCategory" << n + 1;
    }
}

TEST_F(EditorTabsTest, PresetTabsTitleSelectAndJump)
{
    editor->setupFilterCategoryTabs();
    EXPECT_EQ(shownTitles(presetButtons()), (QStringList{"VINTAGE", "FILM", "B&W", "SURREAL", "NEON"}));
    EXPECT_TRUE(active(presetButtons()).isEmpty());

    CollectionView* presets = editor->filterCollectionView;
    const QList<void (MainViewController::*)()> actions = {
        &MainViewController::onFilterCategory1, &MainViewController::onFilterCategory2,
        &MainViewController::onFilterCategory3, &MainViewController::onFilterCategory4,
        &MainViewController::onFilterCategory5};
    for (int n = 0; n < actions.size(); ++n) {
        (editor.get()->*actions[n])();
        EXPECT_EQ(active(presetButtons()), QList<int>{n}) << "onFilterCategory" << n + 1;
        // As far as the content lets the picker scroll.
        const double limit = presets->collectionViewLayout()->collectionViewContentSize().width() -
                             presets->viewport()->width();
        // A late section may start beyond the last position the picker can scroll to. With content
        // 2000 wide, a viewport of 400 and a section starting at 1700, the picker would stop at
        // 1600.
        const double start = sectionStart(presets, n);
        const double expected = std::min(start, limit);
        EXPECT_EQ(presets->contentOffset().x(), expected) << n;
    }
    // Counted before the click below, which runs the third action again and so logs another line.
    EXPECT_EQ(log().size(), 3) << qPrintable(log().join('|')); // the second to fourth log their sender

    QTest::mouseClick(editor->filterCategoryButton3, Qt::LeftButton);
    EXPECT_EQ(active(presetButtons()), QList<int>{2});
    // Compared without the limit, so this also expects the third section to start within the
    // scrollable range.
    EXPECT_EQ(presets->contentOffset().x(), sectionStart(presets, 2));
    editor->resetFilterCategoryButtons();
    EXPECT_TRUE(active(presetButtons()).isEmpty());
}

TEST_F(EditorTabsTest, CellLookupsOverTheShippedCatalogue)
{
    auto shownFirst = std::make_shared<OEElementType>();
    // An ID outside the expected catalogue rows, like 77 for the preset below, so a fallback
    // cannot be mistaken for a real match.
    shownFirst->elementID = 4242;
    editor->elementTypeArray = {shownFirst};
    auto firstFilter = std::make_shared<OEPreset>();
    firstFilter->presetID = 77;
    editor->allFilters = {firstFilter};

    struct ElementRow {
        int section, item, group;
        qint64 elementID;
    };
    // Numbering starts at 0, so item 9 is the tenth of its section. The last two rows miss, one by
    // a section past the tabs and one by an unknown group, and get the editor's first shown
    // element.
    for (const ElementRow& row : {ElementRow{2, 0, 1, 206}, ElementRow{0, 0, 1, 203}, ElementRow{1, 2, 0, 111},
                                  ElementRow{0, 9, 2, 309}, ElementRow{0, 4, 3, 404}, ElementRow{3, 0, 1, 4242},
                                  ElementRow{0, 0, 7, 4242}})
        EXPECT_EQ(editor->filterElementTypes(IndexPath{row.section, row.item}, row.group)->elementID, row.elementID)
            << row.section << "," << row.item << " group " << row.group;

    struct PresetRow {
        int section, item;
        QString name;
    };
    for (const PresetRow& row : {PresetRow{0, 0, "Original"}, PresetRow{2, 3, "Noir"}, PresetRow{4, 0, "Neon Night"},
                                 PresetRow{4, 9, QString()}})
        EXPECT_EQ(editor->loadFilterPresets(IndexPath{row.section, row.item})->name.value_or(QString()), row.name)
            << row.section << "," << row.item;
    // The stand-by preset has no name, so the empty name above does not yet tell which record came
    // back; the ID does.
    EXPECT_EQ(editor->loadFilterPresets(IndexPath{4, 9})->presetID, 77);

    // Without a loaded catalogue every cell shows the first of the editor's lists.
    OELoadManager::resetShared();
    // The editor's own lists outlive the reset of the shared manager, so even place (0, 0), found
    // in the catalogue before, now resolves to them.
    EXPECT_EQ(editor->filterElementTypes(IndexPath{0, 0}, 0)->elementID, 4242);
    EXPECT_EQ(editor->loadFilterPresets(IndexPath{0, 0})->presetID, 77);
}

} // namespace
