// See PagingView.h.
#include "browse/explore/stockphotos/PagingView.h"

#include "widgets/feedback/helpers/ActivityIndicatorView.h"

#include <QLabel>

// Two supplementary views of the grid that place their single child by hand in resizeEvent,
// without a Qt layout. PagingView starts with its spinner hidden, in step with isLoading_ being
// false, and setLoading then changes flag, animation and visibility together.
PagingView::PagingView(QWidget* parent) : CollectionReusableView(parent)
{
    spinner_ = new feedback_detail::ActivityIndicatorView(feedback_detail::ActivityIndicatorView::Style::medium, this);
    spinner_->setColor(Qt::gray);
    spinner_->hide();
}

void PagingView::setLoading(bool loading)
{
    isLoading_ = loading;
    if (loading) {
        spinner_->startAnimating();
        spinner_->show();
    } else {
        spinner_->stopAnimating();
        spinner_->hide();
    }
}

void PagingView::resizeEvent(QResizeEvent*)
{
    // Half the leftover room goes on each side: a 20-wide spinner in a 100-wide view starts at x =
    // 40.
    const QSize size = spinner_->sizeHint();
    spinner_->setGeometry((width() - size.width()) / 2, (height() - size.height()) / 2, size.width(), size.height());
}

CategoryHeader::CategoryHeader(QWidget* parent) : CollectionReusableView(parent)
{
    label_ = new QLabel(this);
    QFont font = label_->font();
    font.setPointSizeF(16);
    font.setWeight(QFont::DemiBold);
    label_->setFont(font);
    QPalette palette = label_->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    label_->setPalette(palette);
}

void CategoryHeader::resizeEvent(QResizeEvent*)
{
    // The inset is taken from the left only. A header narrower than 20 gives the label width 0
    // instead of a negative one.
    label_->setGeometry(20, 0, std::max(0, width() - 20), label_->sizeHint().height());
}
