/*
 * Pure helpers that turn a width, date, count or path into the grid's measurements, the texts
 * shown and a file check, keeping no state between calls.
 */
#include "browse/home/ProjectsViewControllerLayout.h"

#include "platform/ui/LocalizedString.h"

#include <QFileInfo>
#include <QLocale>

#include <algorithm>
#include <cmath>

namespace classic_projects {

GridGeometry gridGeometry(double width, bool tablet)
{
    constexpr double gap = 16;
    GridGeometry g;
    g.columns = tablet ? 4 : 2;
    // Takes off the gaps between columns and both side insets: at width 390 with 2 columns, 390 -
    // 48 = 342, so side is 171.
    const double available = width - ((g.columns - 1) * gap + 2 * gap);
    // Rounding down keeps a full row from overflowing; the minimum of 1 covers widths too small
    // for the gaps.
    g.side = std::max(1, int(std::floor(available / g.columns)));
    g.lineSpacing = gap;
    g.interitemSpacing = gap;
    g.sectionInset = QMarginsF(gap, tablet ? 100 : 55, gap, 20);
    return g;
}

QString dateLabel(const QDateTime& modificationDate)
{
    if (!modificationDate.isValid())
        return {};
    // Month names stay English whatever the system locale, while the day follows local time.
    return QLocale(QLocale::English, QLocale::UnitedStates)
        .toString(modificationDate.toLocalTime().date(), QStringLiteral("MMM d, yyyy"));
}

DeleteDialogText deleteDialogText(int count)
{
    DeleteDialogText text;
    if (count <= 1) {
        text.title = platform::ui::localizedString(QStringLiteral("DELETE PROJECT"));
        text.description = QStringLiteral("Do you want to delete this project?\nThis can't be undone.");
        text.showsThumbnail = true;
    } else {
        text.title = platform::ui::localizedString(QStringLiteral("DELETE PROJECTS"));
        text.description = QStringLiteral("Do you want to delete %1 projects?\nThis can't be undone.").arg(count);
    }
    return text;
}

bool isProjectPackagePath(const QString& path)
{
    // Only the text after the last dot counts, so "a.b.VLM" passes; the file's contents aren't
    // read.
    return QFileInfo(path).suffix().compare(QLatin1String("vlm"), Qt::CaseInsensitive) == 0;
}

} // namespace classic_projects
