// The expand (outpaint) tool: it zooms out of a picture. The picture is
// shrunk into the middle of a 1024-point transparent square (or, with the
// inset toggle off, only padded to a square), sent with the prompt to the
// filling service, and the service's picture opens in the edit-result
// viewer. The transparent border is what the service fills.
#pragma once

#include "ai/edit/ImageEditScreen.h"

class KestruneExpander : public ImageEditScreen {
    Q_OBJECT
public:
    static const char* const startText;
    // Side of the picture inside the canvas with the inset on.
    static constexpr double insetSide = 624;

    explicit KestruneExpander(QWidget* parent = nullptr);
    ~KestruneExpander() override;

    static QStringList busyTitles();

    // True: the picture shrinks into the canvas; false: it is only padded.
    bool insetMode = true;
    QPushButton* insetButton = nullptr;

    // The 1024-point canvas sent for `picture`: fitted into 624 (inset) or
    // 1024 points, centred on a transparent square.
    static QImage expandCanvas(const QImage& picture, bool inset);

    // The opener's entry: a picture and a prompt handed in.
    void setImportedImage(const QImage& picture, const QString& prompt);
    void onInset();

    QImage pictureToSend() const override;
    void importImage(const QImage& picture) override;

protected:
    void showImage(const QImage& picture) override;
};
