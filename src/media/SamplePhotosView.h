// A small screen offering the demonstration photos among the program's
// resources ("depthDemo<n>.jpg") with their prepared depth maps
// ("depthDemo<n>_d.jpg"). A tap on a photo dismisses the screen and, once it
// is gone, hands the photo and its map to the delegate; Cancel dismisses it
// without a word to the delegate.
#pragma once

#include <QWidget>

class QAbstractButton;
class SamplePhotosViewDelegate;

class SamplePhotosView : public QWidget {
    Q_OBJECT
public:
    // How many demonstration photos the resources hold (one button each).
    static constexpr int sampleCount = 3;

    explicit SamplePhotosView(QWidget* parent = nullptr);

    // Not owned: the owner clears it (or outlives the screen) before it goes
    // away. Read when a photo is picked, so a later change still counts.
    SamplePhotosViewDelegate* delegate = nullptr;

    // Shows a new screen as a form sheet over `presenter`'s window.
    static SamplePhotosView* presentOver(QWidget* presenter, SamplePhotosViewDelegate* delegate);

    // The button of demonstration photo `tag` (1…sampleCount), or nullptr.
    QAbstractButton* sampleButton(int tag) const;
    QAbstractButton* cancelButton() const { return cancelButton_; }

    void onSample(int tag);
    void onCancel();

private:
    QList<QAbstractButton*> sampleButtons_;
    QAbstractButton* cancelButton_ = nullptr;
    bool dismissing_ = false;  // a second tap while leaving does nothing
};
