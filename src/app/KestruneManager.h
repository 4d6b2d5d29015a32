// The application's coordinator: holds the editor and the split view.
#pragma once

#include <QPointer>

class MainViewController;
class SplitViewController;

class KestruneManager {
public:
    static KestruneManager& shared();
    static void resetShared();

    QPointer<MainViewController> mainViewController;
    QPointer<SplitViewController> splitViewController;
};
