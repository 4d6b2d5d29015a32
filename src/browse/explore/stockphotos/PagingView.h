// The grid's footer: a spinner, centred, running while the next page loads.
#pragma once

#include "widgets/controls/CollectionViewCell.h"

namespace feedback_detail {
class ActivityIndicatorView;
}

class PagingView : public CollectionReusableView {
    Q_OBJECT
public:
    static constexpr char reuseIdentifier[] = "PagingView";

    explicit PagingView(QWidget* parent = nullptr);

    bool isLoading() const { return isLoading_; }
    void setLoading(bool loading);
    feedback_detail::ActivityIndicatorView* spinner() const { return spinner_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    feedback_detail::ActivityIndicatorView* spinner_ = nullptr;
    bool isLoading_ = false;
};

// A section header with one white label, 20 points in from the left.
class CategoryHeader : public CollectionReusableView {
    Q_OBJECT
public:
    explicit CategoryHeader(QWidget* parent = nullptr);
    class QLabel* label() const { return label_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    class QLabel* label_ = nullptr;
};
