// The category tabs above the editor's element library and preset picker:
// the fixed titles of each bar, which button a library section lights, and
// the catalogue records shown at a cell of either picker. The bars' buttons
// are driven by MainViewController (EditorCategoryTabs.cpp).
#pragma once

#include "editor/MainViewState.h"

#include <QList>
#include <QStringList>

#include <memory>

class OEElementType;
class OEPreset;

namespace category_tabs {

// The six element buttons, the five preset buttons.
constexpr int elementButtonCount = 6;
constexpr int filterButtonCount = 5;

// The English titles (the localization keys) of the element bar for a group,
// button 1 first; buttons past the list stay hidden.
QStringList elementCategoryTitles(GroupType group);
// The titles of the five preset buttons.
QStringList filterCategoryTitles();

// The element button (0 to 5) that shows library section `section`: sections
// 1 to 5 light buttons 2 to 6, any other section the first.
int elementButtonForSection(qint64 section);

// The first of `catalogue` in section `section`, item `item` of group
// `group`; else the first of `fallback`; else none.
std::shared_ptr<OEElementType> elementTypeAt(const QList<std::shared_ptr<OEElementType>>& catalogue,
                                             qint64 section, qint64 item, qint64 group,
                                             const QList<std::shared_ptr<OEElementType>>& fallback);
// The first of `catalogue` in section `section`, item `item`; else the first
// of `fallback`; else none.
std::shared_ptr<OEPreset> presetAt(const QList<std::shared_ptr<OEPreset>>& catalogue, qint64 section,
                                   qint64 item, const QList<std::shared_ptr<OEPreset>>& fallback);

} // namespace category_tabs
