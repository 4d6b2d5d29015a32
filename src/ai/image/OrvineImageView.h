// The generated-image viewer's view: the picture over the whole window
// (zoomable) on a blurred backdrop of itself, the prompt bubble, a sideways
// scrolling row of actions (Save, Recreate, Upscale, Create Video, and Edit
// when the picture was kept as a project), and the header with share and
// close. Its host carries out saving, editing, video making and the upscale
// cover; the view keeps only its small display state.
#pragma once

#include <QImage>
#include <QString>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <optional>

class QPushButton;
class QScrollArea;
class QToolButton;
class ZoomableModifier;

namespace result_viewer {
class PictureView;
class PromptBubble;
class ResultHeader;
} // namespace result_viewer

class OrvineImageView : public QWidget {
    Q_OBJECT
public:
    using Action = std::function<void()>;

    struct Actions {
        Action onEditProject;
        Action onCreateVideo;
        Action onSaveMac;
        // Presents the upscale screen over the whole window; runs the given
        // function when that screen has closed. Without it, Upscale only
        // hands the picture to the session.
        std::function<void(std::function<void()> closed)> presentUpscale;
        Action dismiss;
    };

    OrvineImageView(QImage image, QString prompt, std::optional<QUrl> fileURL, Actions actions,
                    QWidget* parent = nullptr);

    const QImage image;
    const QString prompt;
    const std::optional<QUrl> fileURL;
    Actions actions;

    double fontSize;
    bool expandPrompt = true;
    bool resetImage = false;
    bool showUpscale = false;

    // What the buttons do.
    void save();
    void recreate();
    void upscale();
    void createVideo();
    void edit();
    void togglePrompt();
    void copyPrompt();
    void share();
    void close();

    // The action buttons in their order; Edit only with a file URL.
    QList<QPushButton*> actionButtons() const;
    QPushButton* editButton() const { return edit_; }
    QScrollArea* actionRow() const { return actionRow_; }
    QToolButton* shareButton() const;
    QToolButton* closeButton() const;
    result_viewer::PromptBubble* promptBubble() const { return bubble_; }
    result_viewer::PictureView* pictureView() const { return picture_; }
    result_viewer::ResultHeader* header() const { return header_; }
    ZoomableModifier* zoom() const { return zoom_; }

    // A portrait picture starts with a one-line prompt, any other with 20.
    static bool startsExpanded(const QSize& pictureSize);

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void build();

    QImage backdrop_;
    QWidget* content_ = nullptr;
    result_viewer::ResultHeader* header_ = nullptr;
    result_viewer::PictureView* picture_ = nullptr;
    ZoomableModifier* zoom_ = nullptr;
    result_viewer::PromptBubble* bubble_ = nullptr;
    QScrollArea* actionRow_ = nullptr;
    QList<QPushButton*> buttons_;
    QPushButton* edit_ = nullptr;
};
