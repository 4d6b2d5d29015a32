// The preview at the top of a project's context menu in the classic projects
// browser: the project's thumbnail, aspect-filled and clipped to the view.
// Its preferred size is the image's size in points; the menu shows it scaled
// down to fit (at most `maximumSide` points on its longer side), as a
// context-menu preview shrinks to the room it has.
#pragma once

#include <QImage>
#include <QSize>
#include <QWidget>

class CellImageView;

class ProjectPreviewViewController : public QWidget {
    Q_OBJECT
public:
    // Longest side the preview takes in a menu (points).
    static constexpr int maximumSide = 280;

    explicit ProjectPreviewViewController(const QImage& image, QWidget* parent = nullptr);

    CellImageView* imageView = nullptr;

    QSize preferredContentSize() const { return preferredContentSize_; }
    QSize sizeHint() const override;

private:
    QSize preferredContentSize_;
};
