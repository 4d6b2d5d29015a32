// A plain screen that hosts the video queue screen, for code that presents
// screens rather than views: the view fills the host and follows its size.
// The view is made (and the queue shown as it stands) when the host first
// comes on screen, or on `loadViewIfNeeded`. The view's close button
// dismisses the host when the host is presented.
#pragma once

#include <QWidget>

class VideoQueueView;

class VideoQueueViewHost : public QWidget {
    Q_OBJECT
public:
    explicit VideoQueueViewHost(QWidget* parent = nullptr);

    bool prefersStatusBarHidden() const { return true; }
    bool prefersHomeIndicatorAutoHidden() const { return true; }

    void loadViewIfNeeded();
    // Null before the view is made.
    VideoQueueView* view() const { return view_; }

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void viewDidLoad();

    VideoQueueView* view_ = nullptr;
};
