// Opening the project the user picked (KestruneUser's tempFileURL) in the
// editor, as both browser tabs do: the package is read on a global queue; on
// the main queue a package without a photo counts as unreadable: an alert
// over the screen it was picked on says it can't be opened, and nothing else
// changes (no names are set, so the editor's next save cannot write over a
// damaged package); otherwise the library takes the package's file name and
// "Untitled", the editor opens the project, and `opened` runs.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class QWidget;

#include <functional>

namespace project_opening {

// What a project that cannot be opened is called, on the pager and in the
// alert of the other roads.
QString unopenableTitle();
// The alert saying so, over the window of `screen` (nothing without one).
void sayUnopenable(QWidget* screen);

// Nothing happens when there is no local tempFileURL, or when `owner` is gone
// by the time the package has been read.
void openPickedProject(QPointer<QObject> owner, std::function<void()> opened);

// Called before the package at `fileURL` is deleted: when it is the project
// open in the editor, the editor lets go of it (no current package, none
// remembered for the next launch) and its next save writes a new project,
// instead of every later save failing on a package that is gone.
void detachEditorFrom(const QString& fileURL);

} // namespace project_opening
