// The pure side of the classic projects browser: the grid's geometry for a
// width and an idiom, the texts of its delete dialogs and date labels, and
// which picked files count as project packages. Nothing here touches a widget.
#pragma once

#include <QDateTime>
#include <QMarginsF>
#include <QString>

namespace classic_projects {

struct GridGeometry {
    int columns = 0;
    // Every item is side × side points.
    int side = 0;
    double lineSpacing = 0;
    double interitemSpacing = 0;
    QMarginsF sectionInset;
};

// The grid for a root view `width` points wide: 4 columns on the tablet
// idiom, 2 otherwise; 16-point gaps and side insets; the side rounded down,
// and never below 1 point (a window too narrow for the gaps still shows
// its items); 100 points above the items on the tablet, 55 elsewhere, 20 below.
GridGeometry gridGeometry(double width, bool tablet);

// The date under a project's thumbnail and in its options alert: medium
// date style in US English ("Dec 17, 2026"), in local time; empty for none.
QString dateLabel(const QDateTime& modificationDate);

// The delete dialog for `count` projects (at least 1).
struct DeleteDialogText {
    QString title;
    QString description;
    // One project shows its thumbnail; several show none.
    bool showsThumbnail = false;
};
DeleteDialogText deleteDialogText(int count);

// True when `path` names a project package: the extension "vlm" in any
// letter case (the picker offers "X.VLM" as a package, so it is accepted).
bool isProjectPackagePath(const QString& path);

} // namespace classic_projects
