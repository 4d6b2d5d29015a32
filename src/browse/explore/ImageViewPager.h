// The full-screen gallery pager that both gallery viewers are made of: the
// picture large over a blurred, darkened copy of itself, its prompt in a box
// below (a click shows one line or up to twenty; right-click copies it), two
// arrows to the previous and next picture of the list, "Try this" to take the
// prompt to the image generator, and a close button under the title bar.
//
// The pager copies the picture and prompt it shows; the list itself belongs
// to the subclass, which answers how many pictures there are and what each
// one shows. Paging never wraps and never reads outside the list: at either
// end, and on a list that became shorter while the pager was open, an arrow
// only clamps the index; on an empty list the arrows do nothing.
#pragma once

#include "browse/home/ProjectDetailView2.h" // DragDirection

#include <QImage>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QMenu;
class QPushButton;
class QToolButton;

// What an arrow press does to the index: the index it leaves, and whether
// the picture at that index is shown (false: the press only clamped).
struct PageStep {
    int index = 0;
    bool show = false;
    bool operator==(const PageStep&) const = default;
};

// The step from `index` by `delta` (−1 previous, +1 next) through a list of
// `count` pictures.
PageStep pageStep(int index, int count, int delta);

// One picture as the pager shows it.
struct PagerPicture {
    QImage icon;  // null when the record has no picture
    QString prompt;
};

class ImageViewPager : public QWidget {
    Q_OBJECT
public:
    ImageViewPager(std::function<void()> onRecreate, int currentIndex, QWidget* parent = nullptr);
    ~ImageViewPager() override;

    // Called by "Try this" after the prompt has been stored for the generator.
    std::function<void()> onRecreate;
    // The index of the picture shown first.
    int currentIndex = 0;

    // What is on screen.
    int imageIndex = 0;
    QImage image;
    QString prompt;
    // Closes the presentation the pager is shown in (set by its presenter;
    // without one the pager dismisses itself when it is a presented screen).
    std::function<void()> dismiss;
    // Offsets, direction, fade and loading state of the picture; nothing
    // changes them, so the picture is never moved, faded or blurred.
    double dragX = 0;
    DragDirection dragDirection = DragDirection::none;
    double dragY = 0;
    double opacityAmount = 1.0;
    // Font sizes of the "Try this" row and of the prompt (by idiom).
    double fontSize;
    double fontSize2;
    bool expandPrompt = true;
    int tabIndex = 0;
    bool isLoading = false;

    // Shows the first picture: the current image's picture and prompt (none
    // without a current image) at `currentIndex`. Runs on the first showing.
    void appear();
    void showPrevious();
    void showNext();
    void togglePrompt();
    void copyPrompt();
    // Stores the prompt for the image generator, then calls `onRecreate`.
    void tryThis();
    void close();
    // The prompt box's context menu: one item, "Copy".
    std::unique_ptr<QMenu> promptMenu();

    bool prefersStatusBarHidden() const { return true; }
    bool prefersHomeIndicatorAutoHidden() const { return true; }

    // The lines the prompt box shows at most.
    int promptLineLimit() const { return expandPrompt ? 20 : 1; }

    QToolButton* leftArrow() const { return left_; }
    QToolButton* rightArrow() const { return right_; }
    QToolButton* closeButton() const { return close_; }
    QLabel* promptBox() const { return promptBox_; }
    QPushButton* tryThisButton() const { return tryThis_; }
    QLabel* titleLabel() const { return title_; }
    QWidget* titleBar() const { return bar_; }
    QWidget* pictureView() const;

    // Padding of the title bar's close row: trailing and top.
    static int closeTrailingPadding(bool tablet) { return tablet ? 50 : 16; }
    static int barTopPadding(bool tablet) { return tablet ? 40 : 0; }

protected:
    // The list the pager pages through.
    virtual int imageCount() const = 0;
    virtual PagerPicture pictureAt(int index) const = 0;
    // The picture shown first, none when the pager has no current image.
    virtual std::optional<PagerPicture> currentPicture() const = 0;
    // Runs after `onRecreate` at the end of "Try this".
    virtual void didTryThis() {}

    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class PictureView;
    void build();
    void step(int delta);
    void display(const PagerPicture& picture);
    void updatePicture();
    void updatePrompt();

    bool tablet_;
    bool appeared_ = false;
    QImage backdrop_;
    QWidget* bar_ = nullptr;
    QLabel* title_ = nullptr;
    QToolButton* close_ = nullptr;
    PictureView* pictureView_ = nullptr;
    QToolButton* left_ = nullptr;
    QToolButton* right_ = nullptr;
    QLabel* promptBox_ = nullptr;
    QPushButton* tryThis_ = nullptr;
};
