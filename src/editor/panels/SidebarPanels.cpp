#include "editor/panels/SidebarPanels.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {

const char* groupName(GroupType group)
{
    switch (group) {
    case GroupType::skies: return "Skies";
    case GroupType::elements: return "Elements";
    case GroupType::overlays: return "Overlays";
    case GroupType::reflections: return "Reflections";
    case GroupType::text: return "Text";
    }
    return "";
}

} // namespace

SidebarPanel::SidebarPanel(const QString& title, QWidget* parent) : QWidget(parent)
{
    setObjectName(title);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 24, 20, 20);
    layout->setSpacing(8);
    titleLabel_ = new QLabel(title, this);
    QFont font = titleLabel_->font();
    font.setPointSizeF(font.pointSizeF() * 1.6);
    font.setBold(true);
    titleLabel_->setFont(font);
    detailLabel_ = new QLabel(this);
    detailLabel_->setWordWrap(true);
    detailLabel_->setStyleSheet("color: #8E8E93;");
    layout->addWidget(titleLabel_);
    layout->addWidget(detailLabel_);
    layout->addStretch(1);
    setMinimumWidth(0);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(0x1C, 0x1C, 0x1E));
    setPalette(p);
}

ElementsViewController::ElementsViewController(QWidget* parent) : SidebarPanel("Elements", parent)
{
    reloadElements();
    reloadCount_ = 0;
}

void ElementsViewController::reloadElements()
{
    ++reloadCount_;
    titleLabel_->setText(groupName(groupType));
    detailLabel_->setText(QStringLiteral("Library of %1").arg(QString(groupName(groupType)).toLower()));
}
