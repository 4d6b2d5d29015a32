// The result screen of the edit tools (expand, replace, portrait): the
// finished picture with its prompt on black, and the ways on from it. Save
// exports a PNG copy named from the prompt, Share opens the share sheet, Copy
// takes the prompt; Edit, Again, Video and Upscale close the viewer and hand
// the picture back to the screen that showed it through its
// KestruneImageDelegate; Close just closes. When the view loads it saves the
// picture to the photo library by itself while autosave is on. Publishing to
// the public gallery is wired but its button stays hidden.
//
// Presented as a 1500 x 1200 form sheet without animation (`present`); the
// presenting screen sets `image`, `prompt` and `delegate` first. Main thread
// only; the photo library's and the cloud database's answers come back on the
// main queue before they touch the screen.
#pragma once

#include <QColor>
#include <QImage>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

class KestruneImageDelegate;
class PDLEntry;
class PDLProgressHUD;
class QPlainTextEdit;
class ResultFileSaving;
class QPushButton;

namespace platform {
class RemoteTask;
}

class KestruneImageView : public QWidget {
    Q_OBJECT
public:
    explicit KestruneImageView(QWidget* parent = nullptr);
    ~KestruneImageView() override;

    // Shows `viewer` over `presenter` as the result screens are shown.
    static void present(KestruneImageView* viewer, QWidget* presenter);

    // The result shown and handed on; null when there is none.
    QImage image;
    std::optional<QString> prompt;
    // A project to open on Edit instead of handing back the picture.
    std::shared_ptr<PDLEntry> entry;
    // The presenting screen; not owned.
    KestruneImageDelegate* delegate = nullptr;
    // On load: name the picture and, with autosave on, save it to the photo library.
    bool saveImage = true;
    bool hidePrompt = false;
    bool hideUpscaleButton = false;
    bool hideVideoButton = false;
    QString fontName = QStringLiteral("Avenir-Light");
    QColor fontColor = QColor::fromRgbF(2.0f / 3, 2.0f / 3, 2.0f / 3);
    double fontSize = 16;
    double textInset = 6;
    // The file-name stem of this picture, made on load.
    QString prompt_path;
    // The HUD of the latest save.
    QPointer<PDLProgressHUD> hud2;

    QWidget* imageView = nullptr;
    QPlainTextEdit* textView = nullptr;
    QPushButton* copyButton = nullptr;
    QPushButton* saveButton = nullptr;
    QPushButton* shareButton = nullptr;
    QPushButton* editButton = nullptr;
    QPushButton* publishButton = nullptr;
    QPushButton* againButton = nullptr;
    // The video button: hands the picture on to video making.
    QPushButton* expandButton = nullptr;
    QPushButton* upscaleButton = nullptr;
    QPushButton* closeButton = nullptr;

    bool prefersStatusBarHidden() const { return true; }
    bool prefersHomeIndicatorAutoHidden() const { return true; }

    // The view loads the first time the screen is shown (or when asked):
    // picture, autosave, prompt and which buttons show. Runs once.
    bool isViewLoaded() const { return loaded_; }
    void loadViewIfNeeded();

    // The button actions. One whose needs are missing does nothing.
    void onSave();
    void onShare();
    void onCopy();
    void onEdit();
    void onAgain();
    void onExpand();
    void onUpscale();
    void onClose();
    void onPublish();

    // The autosave of the loaded picture (PNG or JPEG by the image-format
    // setting), with a HUD when the library lets us add it as an asset and
    // the plain album save otherwise.
    void saveToPhotoLibrary();

    // The publication in flight, if any.
    bool isPublishing() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Closes the viewer, then hands `report` the delegate when there still is one.
    void dismissThen(bool animated, std::function<void(KestruneImageDelegate&)> report);

    bool loaded_ = false;
    std::unique_ptr<ResultFileSaving> fileSaving_;
    std::unique_ptr<platform::RemoteTask> publishing_;
};
