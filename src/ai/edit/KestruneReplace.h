// The erase-and-replace tool: the user imports a picture, erases in the mask
// editor the part to change, describes the whole new picture, and the image
// edit service paints the erased part. The result opens in the edit-result
// viewer; the screen saves nothing itself.
#pragma once

#include "ai/edit/ImageEditScreen.h"

class KestruneReplace : public ImageEditScreen {
    Q_OBJECT
public:
    static const char* const startText;

    explicit KestruneReplace(QWidget* parent = nullptr);
    ~KestruneReplace() override;

    static QStringList busyTitles();

    // The inset toggle: off at first; see `ImageEditScreen::addInsetButton`.
    bool insetMode = false;
    QPushButton* insetButton = nullptr;
    void onInset();
};
