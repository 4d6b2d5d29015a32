// The before/after viewer's view: the upscaled picture over the whole window
// (zoomable) on a blurred backdrop of itself, a toggle in the header that
// shows the picture the upscale started from instead, the prompt bubble when
// there is a prompt, and one Save button. Share and the backdrop always use
// the upscaled picture. Its host carries out the save and the closing.
#pragma once

#include <QImage>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QPushButton;
class QToolButton;
class ZoomableModifier;

namespace result_viewer {
class PictureView;
class PromptBubble;
class ResultHeader;
} // namespace result_viewer

class UpscaleImageView : public QWidget {
    Q_OBJECT
public:
    using Action = std::function<void()>;

    UpscaleImageView(QImage image, QString prompt, std::optional<QImage> image0, Action onSaveMac, Action dismiss,
                     QWidget* parent = nullptr);

    const QImage image;
    const QString prompt;
    const std::optional<QImage> image0;
    Action onSaveMac;
    Action dismiss;

    bool expandPrompt = true;
    bool showPrevious = false;
    bool resetImage = false;

    // The picture in the picture area now.
    const QImage& shownPicture() const;

    // What the controls do.
    void toggleShowPrevious();
    void togglePrompt();
    void copyPrompt();
    void save();
    void share();
    void close();

    // The before/after toggle; null without `image0`.
    QPushButton* toggleButton() const { return toggle_; }
    QPushButton* saveButton() const { return save_; }
    QToolButton* shareButton() const;
    QToolButton* closeButton() const;
    result_viewer::PromptBubble* promptBubble() const { return bubble_; }
    result_viewer::PictureView* pictureView() const { return picture_; }
    result_viewer::ResultHeader* header() const { return header_; }
    ZoomableModifier* zoom() const { return zoom_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void build();
    void updateToggle();

    QImage backdrop_;
    QWidget* content_ = nullptr;
    result_viewer::ResultHeader* header_ = nullptr;
    result_viewer::PictureView* picture_ = nullptr;
    ZoomableModifier* zoom_ = nullptr;
    result_viewer::PromptBubble* bubble_ = nullptr;
    QPushButton* toggle_ = nullptr;
    QPushButton* save_ = nullptr;
};
