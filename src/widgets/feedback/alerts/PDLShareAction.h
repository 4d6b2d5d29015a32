// A row of the share dialog: a small icon chosen by the style at the left, an
// upper-case "Avenir-Light" 15-point white title after it, and a separator
// line along the top edge, heavier for the closing styles (done, check).
#pragma once

#include "widgets/feedback/alerts/AlertActionBase.h"

enum class PDLShareActionStyle {
    standard = 0,
    save = 1,
    video = 2,
    more = 3,
    copy = 4,
    saveDocument = 5,
    done = 6,
    check = 7,
    crop = 8,
    checkAlternate = 9,
};

class PDLShareAction : public AlertActionBase {
    Q_OBJECT
public:
    // The bare button: no title, no closure, style `done`.
    PDLShareAction();
    PDLShareAction(const QString& title, PDLShareActionStyle style, std::function<void()> action = {});

    PDLShareActionStyle actionStyle = PDLShareActionStyle::done;

    // Light grey at alpha 0.2, 1 point high.
    void addSeparator();
    // Light grey at alpha 0.4, 2 points high.
    void addBigSeparator();

    // The image asset name of a style's icon ("smallSaveIcon", …).
    static QString iconName(PDLShareActionStyle style);
    static bool usesBigSeparator(PDLShareActionStyle style);
    // The icon: the image resource of that name when the resources hold one,
    // otherwise our own drawing of it.
    static QImage icon(PDLShareActionStyle style);
};
