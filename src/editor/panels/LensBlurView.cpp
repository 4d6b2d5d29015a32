/*
 * Builds the lens-blur sidebar, passes input to its LensBlurPanel and redraws from the panel's
 * callbacks. Row changes come back through model().changed, a new marked type through
 * blurTypeChanged. The type buttons are made from the catalogue and rebuilt on a showing if the
 * catalogue differs. A click, a reset and the end of a drag flush the model at once rather than
 * leaving it to the queued flush.
 */
#include "editor/panels/LensBlurView.h"

#include "catalogue/KestruneData.h"
#include "common/SharedConstants.h"
#include "editor/panels/CustomSlider.h"
#include "editor/panels/LensTypeButton.h"
#include "editor/panels/ParameterRowView.h"
#include "editor/panels/SidebarFrame.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/notify/NotificationCenter.h"
#include "platform/ui/FontSubstitution.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// Seconds between a showing of the panel and its read-back.
constexpr double kReadBackDelay = 0.2;

// What the list shows of the catalogue, as one text: it changes whenever a
// button would.
QString listKey(const QList<BlurType>& types)
{
    QStringList parts;
    for (const BlurType& type : types)
        parts << QString::number(type.blurTypeID) << type.blurName << type.iconPath;
    // The separator keeps neighbouring fields apart: without it ID 1 with the name "2x" and ID 12
    // with the name "x" would both begin "12x".
    return parts.join(QChar(0x1F));
}

} // namespace

LensBlurView::LensBlurView(QWidget* parent) : QWidget(parent)
{
    QVBoxLayout* root = sidebar_frame::column(this);
    resetAllButton_ = sidebar_frame::addHeader(this, root, QStringLiteral("LENS BLUR"));
    connect(resetAllButton_, &QPushButton::clicked, this, &LensBlurView::resetAll);

    // The two rows, outside the scrolling list.
    for (const EditParameter& row : model().parameters()) {
        auto* rowView = new ParameterRowView(model(), row.i, ParameterRowView::FieldStyle{60, 14},
                                             [this] { editingEnded(); }, this);
        // Pairs with endGesture() in editingEnded(), so a whole drag becomes one recorded step.
        rowView->slider()->onEditingBegan = [this] { model().beginGesture(); };
        rows_ << rowView;
        root->addWidget(rowView);
    }

    // The blur types.
    scrollArea_ = sidebar_frame::verticalScrollArea(this);
    root->addWidget(scrollArea_, 1);
    refreshTypeButtons();

    model().changed = [this] { refreshRows(); };
    panel_.blurTypeChanged = [this] {
        for (qsizetype k = 0; k < typeButtons_.size(); ++k)
            typeButtons_[k]->setSelected(typeIDs_[k] == panel_.blurTypeID());
    };

    platform::NotificationCenter::shared().observe(
        QStringLiteral("reset_image_properties"), this,
        [this](const QString&, const QVariantMap&) { panel_.handleResetNotification(); });
}

LensBlurView::~LensBlurView()
{
    platform::NotificationCenter::shared().removeAll(this);
    // The callbacks capture this view, and panel_ outlives the destructor's body, so they are
    // cleared here.
    model().changed = nullptr;
    panel_.blurTypeChanged = nullptr;
}

void LensBlurView::refreshRows()
{
    for (ParameterRowView* row : rows_)
        row->refresh();
}

void LensBlurView::refreshTypeButtons()
{
    // The catalogue is loaded with the editor's view, after the sidebars are
    // made: the list follows it whenever it changed.
    const QList<BlurType>& types = KestruneData::shared().blurTypes;
    const QString key = listKey(types);
    // The widget test lets the first call build a list even if the key already matches, as it does
    // for an empty catalogue.
    if (scrollArea_->widget() && key == typeListKey_)
        return;
    typeListKey_ = key;

    auto* content = new QWidget;
    content->setAutoFillBackground(true);
    content->setPalette(palette());
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 16 + 30);
    column->setSpacing(2);
    typeButtons_.clear();
    typeIDs_.clear();
    for (qsizetype position = 0; position < types.size(); ++position) {
        const BlurType& type = types.at(position);
        auto* button = new LensTypeButton(type.blurName, type.iconPath, [this, position] { selectBlurType(position); },
                                          content);
        // blurTypeChanged fires only on a change of ID, so a new button takes its mark here.
        button->setSelected(type.blurTypeID == panel_.blurTypeID());
        column->addWidget(button);
        typeButtons_ << button;
        typeIDs_ << type.blurTypeID;
    }
    column->addStretch(1);
    scrollArea_->setWidget(content); // deletes the previous list
}

void LensBlurView::selectBlurType(qsizetype position)
{
    panel_.selectBlurType(position);
    model().flush();
}

void LensBlurView::resetAll()
{
    // Taken before the reset, which refreshes the rows; each thumb then glides from where it was
    // last drawn.
    QList<double> offsets;
    for (ParameterRowView* row : rows_)
        offsets << row->slider()->drawnThumbOffset();
    panel_.resetAll();
    for (qsizetype k = 0; k < rows_.size(); ++k)
        rows_[k]->slider()->glideFrom(offsets[k]);
    model().flush();
}

void LensBlurView::editingEnded()
{
    // The order matters: the request queues a flush even if no value changed, flush() writes and
    // saves while the gesture is still held, and endGesture() then records the step.
    model().requestSessionSave();
    model().flush();
    model().endGesture();
}

void LensBlurView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    refreshTypeButtons();
    scheduleReadBack();
}

void LensBlurView::scheduleReadBack()
{
    // The view may be destroyed during the delay; the guarded pointer is then null and the
    // read-back is dropped.
    QPointer<LensBlurView> self(this);
    platform::Dispatch::mainAfter(kReadBackDelay, [self] {
        if (self)
            self->panel_.syncValuesFromProperties();
    });
}
