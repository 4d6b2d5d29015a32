#include "editor/panels/SidebarFrame.h"

#include "common/SharedConstants.h"
#include "platform/ui/FontSubstitution.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace sidebar_frame {

namespace {

const QString halfWhite = QStringLiteral("color: rgba(255, 255, 255, 0.5);");

} // namespace

QVBoxLayout* column(QWidget* panel)
{
    panel->setAutoFillBackground(true);
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, panelColor());
    panel->setPalette(palette);
    auto* root = new QVBoxLayout(panel);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    return root;
}

QPushButton* addHeader(QWidget* panel, QVBoxLayout* column, const QString& title)
{
    auto* header = new QHBoxLayout;
    header->setContentsMargins(20, 20, 20, 40);
    auto* label = new QLabel(title, panel);
    label->setFont(platform::ui::fontNamed(QStringLiteral("Avenir-Light"), 20));
    label->setStyleSheet(halfWhite);
    header->addWidget(label);
    header->addStretch(1);
    auto* resetAll = new QPushButton(QStringLiteral("Reset All"), panel);
    resetAll->setFont(platform::ui::fontNamed(QStringLiteral("Avenir-Light"), 16));
    resetAll->setCursor(Qt::PointingHandCursor);
    resetAll->setStyleSheet(QStringLiteral("QPushButton { %1 background: %2; border: none; "
                                           "border-radius: 16px; padding: 6px 16px; }")
                                .arg(halfWhite, panelColor().name()));
    header->addWidget(resetAll);
    column->addLayout(header);
    return resetAll;
}

QScrollArea* verticalScrollArea(QWidget* parent)
{
    auto* area = new QScrollArea(parent);
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    return area;
}

} // namespace sidebar_frame
