// The viewer of one existing picture (a demo picture chosen in the demo
// grid, or the picture of a project) with the prompt it was made from and
// the image model that made it. From here the user saves the picture as a
// file, shares it, copies the prompt, opens the image-to-video or the
// upscale screen over the viewer, or closes the viewer and hands the picture (Edit)
// or the prompt (Again) to whoever showed it: the demo grid through
// `delegate`, the projects browser through `projectDelegate`. Nothing is
// saved to the photo library by itself.
#pragma once

#include "ai/image/KestruneUser.h"
#include "ai/image/ResultSaving.h"

#include <QColor>
#include <QImage>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>

class DemoImageDelegate;
class PDLEntry;
class ProjectDelegate;
class QLabel;
class QPlainTextEdit;
class QPushButton;

class DemoImageView : public QWidget {
    Q_OBJECT
public:
    explicit DemoImageView(QWidget* parent = nullptr);
    ~DemoImageView() override;

    // Set by the presenter before the viewer shows.
    QImage image;
    QString prompt;
    std::shared_ptr<PDLEntry> entry;
    IMAGE_MODELS model = IMAGE_MODELS::leonardo;
    DemoImageDelegate* delegate = nullptr;
    ProjectDelegate* projectDelegate = nullptr;
    bool hideButtons = false;
    QString fontName = QStringLiteral("Avenir-Light");
    QColor fontColor = QColor(211, 211, 211);
    double fontSize = 14;
    double textInset = 6;

    // The file-name stem of the picture, fixed when the view loads.
    QString prompt_path;
    // Save's flow; its `hud2` is the HUD of the latest save.
    ResultFileSaving saving{this};

    // Applies the fields to the views; runs once, at the latest when the
    // viewer is first shown.
    void loadViewIfNeeded();
    bool isViewLoaded() const { return viewLoaded_; }

    void onSave();
    void onShare();
    void onCopy();
    void onEdit();
    void onAgain();
    void onExpand();
    void onUpscale();
    void onClose();

    // What Again hands on when the viewer has no prompt.
    static constexpr const char* emptyPromptText = "Please enter a prompt";

    QLabel* imageView = nullptr;
    QPlainTextEdit* textView = nullptr;
    QPushButton* copyButton = nullptr;
    QPushButton* saveButton = nullptr;
    QPushButton* shareButton = nullptr;
    QPushButton* editButton = nullptr;
    QPushButton* expandButton = nullptr;
    QPushButton* upscaleButton = nullptr;
    QPushButton* againButton = nullptr;
    QPushButton* closeButton = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void viewDidAppear();
    void showImage();

    bool viewLoaded_ = false;
    QWidget* buttonRow_ = nullptr;
};
