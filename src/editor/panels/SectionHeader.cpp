#include "editor/panels/SectionHeader.h"

#include "platform/ui/FontSubstitution.h"

#include <QLabel>

namespace {

constexpr int leftInset = 20;

} // namespace

SectionHeader::SectionHeader(QWidget* parent)
    : CollectionReusableView(parent),
      label(new QLabel(this))
{
    label->setFont(platform::ui::fontNamed(QStringLiteral("Avenir-Light"), 16));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    label->setPalette(palette);
    layoutLabel();
}

void SectionHeader::resizeEvent(QResizeEvent* event)
{
    CollectionReusableView::resizeEvent(event);
    layoutLabel();
}

void SectionHeader::layoutLabel()
{
    if (!label)
        return;
    label->setGeometry(leftInset, 0, std::max(0, width() - leftInset), label->sizeHint().height());
}
