#include "editor/EditorCategoryTabs.h"

#include "catalogue/OEElementType.h"
#include "catalogue/OELoadManager.h"
#include "catalogue/OEPreset.h"
#include "editor/MainViewController.h"
#include "platform/log/Log.h"
#include "platform/ui/LocalizedString.h"
#include "widgets/controls/CategoryButton.h"
#include "widgets/controls/CollectionView.h"
#include "widgets/controls/CollectionViewLayout.h"

#include <QPalette>
#include <QScrollArea>
#include <QScrollBar>

namespace category_tabs {

QStringList elementCategoryTitles(GroupType group)
{
    switch (group) {
    case GroupType::skies: return {QStringLiteral("Skies"), QStringLiteral("Cities")};
    case GroupType::elements: return {QStringLiteral("Sky"), QStringLiteral("Birds"), QStringLiteral("Vantons")};
    case GroupType::overlays: return {QStringLiteral("Flares")};
    case GroupType::reflections: return {QStringLiteral("Water")};
    case GroupType::text: return {};
    }
    return {};
}

QStringList filterCategoryTitles()
{
    return {QStringLiteral("VINTAGE"), QStringLiteral("FILM"), QStringLiteral("B&W"), QStringLiteral("SURREAL"),
            QStringLiteral("NEON")};
}

int elementButtonForSection(qint64 section)
{
    return section >= 1 && section <= 5 ? int(section) : 0;
}

std::shared_ptr<OEElementType> elementTypeAt(const QList<std::shared_ptr<OEElementType>>& catalogue,
                                             qint64 section, qint64 item, qint64 group,
                                             const QList<std::shared_ptr<OEElementType>>& fallback)
{
    for (const auto& type : catalogue)
        if (type && type->categoryID == section && type->categoryItem == item && type->groupID == group)
            return type;
    return fallback.isEmpty() ? nullptr : fallback.first();
}

std::shared_ptr<OEPreset> presetAt(const QList<std::shared_ptr<OEPreset>>& catalogue, qint64 section, qint64 item,
                                   const QList<std::shared_ptr<OEPreset>>& fallback)
{
    for (const auto& preset : catalogue)
        if (preset && preset->categoryID == section && preset->categoryItem == item)
            return preset;
    return fallback.isEmpty() ? nullptr : fallback.first();
}

} // namespace category_tabs

namespace {

using category_tabs::elementButtonCount;
using category_tabs::filterButtonCount;

// The category bars' background: black at 20 %.
void setBarBackground(QWidget* bar)
{
    if (!bar)
        return;
    QPalette palette = bar->palette();
    palette.setColor(QPalette::Window, QColor::fromRgbF(0, 0, 0, 0.2));
    bar->setPalette(palette);
    bar->setAutoFillBackground(true);
}

void setNormalLook(CategoryButton* button)
{
    if (button)
        button->applyInactiveLook();
}

void setActiveLook(CategoryButton* button)
{
    if (button)
        button->applyActiveLook();
}

void setLocalizedTitle(CategoryButton* button, const QString& key)
{
    if (button)
        button->setTitle(platform::ui::localizedString(key));
}

// Scrolls a picker so that item 0 of `section` sits at its leading edge,
// then lays it out.
void scrollToSection(CollectionView* collection, int section)
{
    if (!collection)
        return;
    collection->scrollToItem(IndexPath{section, 0});
    collection->layoutIfNeeded();
}

// What the action logs of the button that sent it.
QString describeSender(const CategoryButton* button)
{
    if (!button)
        return QStringLiteral("(none)");
    return QStringLiteral("CategoryButton %1 \"%2\"").arg(button->objectName(), button->titleLabel2->text());
}

// The six element buttons and the five preset buttons, in order (missing
// outlets as null).
QList<CategoryButton*> elementButtons(const MainViewController& editor)
{
    return {editor.categoryButton1, editor.categoryButton2, editor.categoryButton3,
            editor.categoryButton4, editor.categoryButton5, editor.categoryButton6};
}

QList<CategoryButton*> presetButtons(const MainViewController& editor)
{
    return {editor.filterCategoryButton1, editor.filterCategoryButton2, editor.filterCategoryButton3,
            editor.filterCategoryButton4, editor.filterCategoryButton5};
}

} // namespace

void MainViewController::setElementCategoryTabs(GroupType group)
{
    clearCategoryButtons();
    const QStringList titles = category_tabs::elementCategoryTitles(group);
    const QList<CategoryButton*> buttons = elementButtons(*this);
    for (int i = 0; i < titles.size() && i < buttons.size(); ++i)
        setLocalizedTitle(buttons[i], titles[i]);
    setBarBackground(elementCategoryView);
}

void MainViewController::clearCategoryButtons()
{
    for (CategoryButton* button : elementButtons(*this)) {
        if (!button)
            continue;
        button->setText(QString());
        setNormalLook(button);
        button->hide();
    }
    setBarBackground(elementCategoryView);
}

void MainViewController::setupElementCategoryTabs()
{
    const QStringList titles = category_tabs::elementCategoryTitles(GroupType::skies);
    setLocalizedTitle(categoryButton1, titles.value(0));
    setLocalizedTitle(categoryButton2, titles.value(1));
    // The buttons' taps, wired once however often the tabs are set up.
    const QList<void (MainViewController::*)()> actions = {
        &MainViewController::onCategory1, &MainViewController::onCategory2, &MainViewController::onCategory3,
        &MainViewController::onCategory4, &MainViewController::onCategory5, &MainViewController::onCategory6};
    const QList<CategoryButton*> buttons = elementButtons(*this);
    for (int i = 0; i < elementButtonCount; ++i) {
        if (!buttons[i])
            continue;
        setNormalLook(buttons[i]);
        connect(buttons[i], &QAbstractButton::clicked, this, actions[i], Qt::UniqueConnection);
    }
    setBarBackground(elementCategoryView);
}

void MainViewController::resetCategoryButtons()
{
    for (CategoryButton* button : elementButtons(*this))
        setNormalLook(button);
}

void MainViewController::selectElementCategory(CategoryButton* button, int section)
{
    resetCategoryButtons();
    setActiveLook(button);
    scrollToSection(elementCollectionView, section);
}

void MainViewController::selectFirstElementCategory()
{
    // The collection scrolls without animation either way.
    selectElementCategory(categoryButton1, 0);
}

void MainViewController::highlightCategoryButton(int index)
{
    resetCategoryButtons();
    setActiveLook(elementButtons(*this).value(category_tabs::elementButtonForSection(index)));
}

void MainViewController::onCategory1() { selectElementCategory(categoryButton1, 0); }

void MainViewController::onCategory2()
{
    platform::platformLog(describeSender(categoryButton2));
    selectElementCategory(categoryButton2, 1);
}

void MainViewController::onCategory3()
{
    const int offset = elementCategoryScrollView ? elementCategoryScrollView->horizontalScrollBar()->value() : 0;
    platform::platformLog(QStringLiteral("elementCategoryScrollView.contentOffset.x %1").arg(double(offset)));
    platform::platformLog(describeSender(categoryButton3));
    selectElementCategory(categoryButton3, 2);
}

void MainViewController::onCategory4()
{
    platform::platformLog(describeSender(categoryButton4));
    selectElementCategory(categoryButton4, 3);
}

void MainViewController::onCategory5() { selectElementCategory(categoryButton5, 4); }

void MainViewController::onCategory6() { selectElementCategory(categoryButton6, 5); }

void MainViewController::setupFilterCategoryTabs()
{
    const QStringList titles = category_tabs::filterCategoryTitles();
    const QList<CategoryButton*> buttons = presetButtons(*this);
    const QList<void (MainViewController::*)()> actions = {
        &MainViewController::onFilterCategory1, &MainViewController::onFilterCategory2,
        &MainViewController::onFilterCategory3, &MainViewController::onFilterCategory4,
        &MainViewController::onFilterCategory5};
    for (int i = 0; i < filterButtonCount; ++i) {
        setLocalizedTitle(buttons[i], titles[i]);
        if (buttons[i])
            connect(buttons[i], &QAbstractButton::clicked, this, actions[i], Qt::UniqueConnection);
    }
    resetFilterCategoryButtons();
}

void MainViewController::resetFilterCategoryButtons()
{
    for (CategoryButton* button : presetButtons(*this))
        setNormalLook(button);
}

void MainViewController::selectFilterCategory(CategoryButton* button, int section)
{
    resetFilterCategoryButtons();
    setActiveLook(button);
    scrollToSection(filterCollectionView, section);
}

void MainViewController::onFilterCategory1() { selectFilterCategory(filterCategoryButton1, 0); }

void MainViewController::onFilterCategory2()
{
    platform::platformLog(describeSender(filterCategoryButton2));
    selectFilterCategory(filterCategoryButton2, 1);
}

void MainViewController::onFilterCategory3()
{
    platform::platformLog(describeSender(filterCategoryButton3));
    selectFilterCategory(filterCategoryButton3, 2);
}

void MainViewController::onFilterCategory4()
{
    platform::platformLog(describeSender(filterCategoryButton4));
    selectFilterCategory(filterCategoryButton4, 3);
}

void MainViewController::onFilterCategory5() { selectFilterCategory(filterCategoryButton5, 4); }

std::shared_ptr<OEElementType> MainViewController::filterElementTypes(const IndexPath& indexPath, int group)
{
    return category_tabs::elementTypeAt(OELoadManager::shared().elementTypes, indexPath.section, indexPath.item,
                                        group, elementTypeArray);
}

std::shared_ptr<OEPreset> MainViewController::loadFilterPresets(const IndexPath& indexPath)
{
    return category_tabs::presetAt(OELoadManager::shared().presetTypes, indexPath.section, indexPath.item,
                                   allFilters);
}
