// See EmptyView.h.
#include "browse/explore/stockphotos/EmptyView.h"

#include "platform/ui/LocalizedString.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

QString emptyViewTitleKey(EmptyViewState state)
{
    switch (state) {
    case EmptyViewState::noResults: return QStringLiteral("error.noResults.title");
    case EmptyViewState::noInternetConnection: return QStringLiteral("error.noInternetConnection.title");
    case EmptyViewState::serverError: return QStringLiteral("error.serverError.title");
    }
    // Reached only by a value outside the enumerators. The switch has no default, so a compiler
    // can warn when a new state is left out.
    return {};
}

QString emptyViewDescriptionKey(EmptyViewState state)
{
    switch (state) {
    case EmptyViewState::noResults: return QStringLiteral("error.noResults.description");
    case EmptyViewState::noInternetConnection: return QStringLiteral("error.noInternetConnection.description");
    case EmptyViewState::serverError: return QStringLiteral("error.serverError.description");
    }
    return {};
}

EmptyView::EmptyView(QWidget* parent) : QWidget(parent)
{
    containerView_ = new QWidget(this);
    titleLabel_ = new QLabel(containerView_);
    descriptionLabel_ = new QLabel(containerView_);
    QFont title = titleLabel_->font();
    title.setPointSizeF(24);
    title.setBold(true);
    titleLabel_->setFont(title);
    QFont description = descriptionLabel_->font();
    description.setPointSizeF(16);
    descriptionLabel_->setFont(description);
    for (QLabel* label : {titleLabel_, descriptionLabel_}) {
        // Wrapped lines are centred across the label but start at its top, which keeps the
        // description right below the title.
        label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        label->setWordWrap(true);
    }
    QPalette palette = titleLabel_->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    titleLabel_->setPalette(palette);
    // The same palette is reused with a new text colour; alpha 153 of 255 makes the description 60
    // % opaque.
    palette.setColor(QPalette::WindowText, QColor(235, 235, 245, 153));
    descriptionLabel_->setPalette(palette);

    auto* inner = new QVBoxLayout(containerView_);
    inner->setContentsMargins(20, 0, 20, 0);
    inner->setSpacing(10);
    inner->addWidget(titleLabel_);
    inner->addWidget(descriptionLabel_);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // Equal stretches above and below take up the spare height, so the text block stays vertically
    // centred at any size.
    outer->addStretch(1);
    outer->addWidget(containerView_);
    outer->addStretch(1);
}

// Hides the non-virtual `QWidget::update`, so the texts change only when this is called on an
// `EmptyView`; through a `QWidget` pointer it is a mere repaint. Call it after each change of
// `state`, which does not refresh the labels by itself.
void EmptyView::update()
{
    titleLabel_->setText(state ? platform::ui::localizedString(emptyViewTitleKey(*state)) : QString());
    descriptionLabel_->setText(state ? platform::ui::localizedString(emptyViewDescriptionKey(*state)) : QString());
    QWidget::update();
}

void EmptyView::paintEvent(QPaintEvent*)
{
    // The temporary painter ends with this statement; the labels are child widgets and are drawn
    // over the black afterwards.
    QPainter(this).fillRect(rect(), Qt::black);
}
