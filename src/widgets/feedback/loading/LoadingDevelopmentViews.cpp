/*
 * Builds two scrolling galleries of the loading animations: one shows a single animation at each
 * size and each speed, the other shows all of them in a grid of three columns. Both constructors
 * set up the scroll area, fill a content widget through the shared helpers and hand it over with
 * setWidget at the end. The helpers make their widgets without a parent; the layouts and setWidget
 * attach them to the widget tree, which then owns and deletes them.
 */
#include "widgets/feedback/loading/LoadingPreviewView.h"
#include "widgets/feedback/loading/LoadingShowcaseView.h"

#include "widgets/feedback/loading/LoadingIndicator.h"

#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// The framework's primary colour in the dark interface.
const QColor kPrimary(255, 255, 255);

QFont captionFont()
{
    QFont font;
    font.setPixelSize(12);
    return font;
}

QLabel* caption(const QString& text)
{
    auto* label = new QLabel(text);
    label->setFont(captionFont());
    label->setAlignment(Qt::AlignCenter);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, kPrimary);
    label->setPalette(palette);
    return label;
}

QLabel* sectionTitle(const char* key)
{
    // The translation context is fixed, so catalogue entries for these keys must sit under
    // LoadingPreviewView. A key with no translation is shown as it is.
    auto* label = new QLabel(QCoreApplication::translate("LoadingPreviewView", key));
    QFont font;
    font.setPixelSize(28);
    font.setWeight(QFont::DemiBold);
    font.setUnderline(true);
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, kPrimary);
    label->setPalette(palette);
    return label;
}

// The indicator above its caption, with no spacing.
QWidget* indicatorCell(LoadingIndicator* indicator, QLabel* label, int spacing)
{
    // Adding the indicator and label to this layout makes them children of the cell. The preview
    // passes a spacing of 0, the showcase 10.
    auto* cell = new QWidget;
    auto* column = new QVBoxLayout(cell);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    column->addWidget(indicator, 0, Qt::AlignHCenter);
    column->addWidget(label, 0, Qt::AlignHCenter);
    return cell;
}

QString sizeName(LoadingIndicator::Size size)
{
    switch (size) {
    case LoadingIndicator::Size::small:
        return QStringLiteral(".small");
    case LoadingIndicator::Size::medium:
        return QStringLiteral(".medium");
    case LoadingIndicator::Size::large:
        return QStringLiteral(".large");
    case LoadingIndicator::Size::extraLarge:
        return QStringLiteral(".extraLarge");
    }
    // Reached only by a value outside the enumerators; the caption is then empty.
    return {};
}

QString speedName(LoadingIndicator::Speed speed)
{
    switch (speed) {
    case LoadingIndicator::Speed::slow:
        return QStringLiteral(".slow");
    case LoadingIndicator::Speed::normal:
        return QStringLiteral(".normal");
    case LoadingIndicator::Speed::fast:
        return QStringLiteral(".fast");
    }
    return {};
}

void prepareScrollArea(QScrollArea* area)
{
    // The content follows the viewport's width, which is why the horizontal bar can stay off.
    area->setWidgetResizable(true);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setFrameShape(QFrame::NoFrame);
}

} // namespace

LoadingPreviewView::LoadingPreviewView(LoadingIndicator::LoadingAnimation animation_, QWidget* parent)
    : QScrollArea(parent),
      animation(animation_),
      sizes(LoadingIndicator::allSizes()),
      speeds(LoadingIndicator::allSpeeds())
{
    prepareScrollArea(this);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setAlignment(Qt::AlignHCenter);

    column->addWidget(sectionTitle("SIZES"), 0, Qt::AlignHCenter);
    for (LoadingIndicator::Size size : sizes) {
        // The size rows hold the speed at normal, and the speed rows below hold the size at
        // medium, so each section varies one thing.
        auto* indicator = new LoadingIndicator(animation, kPrimary, size, LoadingIndicator::Speed::normal);
        column->addWidget(indicatorCell(indicator, caption(sizeName(size)), 0), 0, Qt::AlignHCenter);
    }
    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    column->addWidget(divider);
    column->addWidget(sectionTitle("SPEEDS"), 0, Qt::AlignHCenter);
    for (LoadingIndicator::Speed speed : speeds) {
        auto* indicator = new LoadingIndicator(animation, kPrimary, LoadingIndicator::Size::medium, speed);
        column->addWidget(indicatorCell(indicator, caption(speedName(speed)), 0), 0, Qt::AlignHCenter);
    }
    // Set last, because QScrollArea needs the content's layout in place before it takes the
    // widget.
    setWidget(content);
}

LoadingShowcaseView::LoadingShowcaseView(QWidget* parent) : QScrollArea(parent)
{
    prepareScrollArea(this);
    auto* content = new QWidget;
    auto* grid = new QGridLayout(content);
    grid->setVerticalSpacing(10);
    grid->setHorizontalSpacing(0);
    // Keeps the rows together at the top when the viewport is taller than the grid.
    grid->setAlignment(Qt::AlignTop);
    const QList<LoadingIndicator::LoadingAnimation> animations = LoadingIndicator::allAnimations();
    for (int i = 0; i < animations.size(); ++i) {
        const auto animation = animations[i];
        auto* indicator = new LoadingIndicator(animation, kPrimary, LoadingIndicator::Size::medium,
                                               LoadingIndicator::Speed::normal);
        QLabel* name = caption(QStringLiteral(".") + LoadingIndicator::rawValue(animation));
        name->setContentsMargins(2, 0, 2, 0);
        // An explicit minimum replaces the one QLabel derives from its text, so a long name cannot
        // force its column wider than the others.
        name->setMinimumWidth(10);
        auto* cell = indicatorCell(indicator, name, 10);
        cell->setObjectName(LoadingIndicator::rawValue(animation));
        // Fills row by row: index 7 lands in row 2, column 1.
        grid->addWidget(cell, i / 3, i % 3, Qt::AlignHCenter | Qt::AlignTop);
    }
    for (int column = 0; column < 3; ++column) {
        // Equal stretch shares the width evenly among the three columns.
        grid->setColumnStretch(column, 1);
        grid->setColumnMinimumWidth(column, 10);
    }
    setWidget(content);
}
