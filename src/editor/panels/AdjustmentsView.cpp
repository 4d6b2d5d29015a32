#include "editor/panels/AdjustmentsView.h"

#include "canvas/view/CanvasImageView.h"
#include "common/SharedConstants.h"
#include "editor/EditorHost.h"
#include "editor/MainViewController.h"
#include "editor/panels/CustomSlider.h"
#include "editor/panels/ParameterRowView.h"
#include "editor/panels/SidebarFrame.h"
#include "editor/panels/ToneCurveView.h"
#include "model/ImagePropertyOperations.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/notify/NotificationCenter.h"
#include "platform/ui/FontSubstitution.h"
#include "platform/ui/SystemSymbol.h"
#include "render/histogram/HistogramView.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// Seconds between a showing of the panel and its read-back.
constexpr double kReadBackDelay = 0.2;

QColor white(double opacity)
{
    QColor c(Qt::white);
    c.setAlphaF(float(opacity));
    return c;
}

QString rgba(const QColor& c)
{
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alphaF());
}

// Draws the counts it is given, inside a thin grey border. The drawn
// channels are kept until the counts or the size change, so a repaint
// only copies them.
class HistogramBox : public QWidget {
public:
    explicit HistogramBox(QWidget* parent) : QWidget(parent) { setFixedHeight(100); }

    void setCounts(std::optional<ImageHistogram> counts)
    {
        counts_ = std::move(counts);
        group_ = QImage();
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        if (counts_ && group_.size() != size())
            group_ = renderHistogramGroup(*counts_, size(), 0.75, 1.0);
        if (!group_.isNull())
            p.drawImage(QPointF(0, 0), group_);
        QColor border(142, 142, 147);
        border.setAlphaF(0.2f);
        p.setPen(QPen(border, 1));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    }

private:
    std::optional<ImageHistogram> counts_;
    QImage group_;
};

MainViewController* editor() { return EditorHost::shared().mainViewController; }

} // namespace

AdjustmentsView::AdjustmentsView(QWidget* parent) : QWidget(parent)
{
    QVBoxLayout* root = sidebar_frame::column(this);
    resetAllButton_ = sidebar_frame::addHeader(this, root, QStringLiteral("ADJUSTMENTS"));
    connect(resetAllButton_, &QPushButton::clicked, this, &AdjustmentsView::resetAll);

    // Histogram.
    auto* histogramLine = new QHBoxLayout;
    histogramLine->setContentsMargins(30, 10, 30, 10);
    histogram_ = new HistogramBox(this);
    histogram_->setAccessibleName(QStringLiteral("Histogram"));
    histogramLine->addWidget(histogram_);
    root->addLayout(histogramLine);

    // The scrolling column.
    scrollArea_ = sidebar_frame::verticalScrollArea(this);
    auto* content = new QWidget;
    content->setAutoFillBackground(true);
    content->setPalette(palette());
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);

    auto* enhanceLine = new QHBoxLayout;
    enhanceLine->setContentsMargins(5, 5, 5, 5);
    enhanceButton_ = new QPushButton(QStringLiteral("Enhance"), content);
    enhanceButton_->setIcon(platform::ui::systemSymbol(QStringLiteral("wand.and.rays"), white(0.9)));
    enhanceButton_->setIconSize(QSize(18, 18));
    enhanceButton_->setFont(platform::ui::fontNamed(QStringLiteral("Avenir-Light"), 16));
    enhanceButton_->setFixedSize(160, 36);
    enhanceButton_->setCursor(Qt::PointingHandCursor);
    enhanceButton_->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: transparent; "
                                                 "border: 1px solid %2; border-radius: 18px; }")
                                      .arg(rgba(white(0.9)), tealColor().name()));
    auto* glow = new QGraphicsDropShadowEffect(enhanceButton_);
    QColor glowColour = tealColor();
    glowColour.setAlphaF(0.7f);
    glow->setColor(glowColour);
    glow->setBlurRadius(6);
    glow->setOffset(0, 0);
    enhanceButton_->setGraphicsEffect(glow);
    connect(enhanceButton_, &QPushButton::clicked, this, &AdjustmentsView::enhance);
    enhanceLine->addStretch(1);
    enhanceLine->addWidget(enhanceButton_);
    enhanceLine->addStretch(1);
    column->addLayout(enhanceLine);

    for (const EditParameter& row : model().parameters()) {
        if (row.name == AdjustmentType::grain) {
            auto* divider = new QWidget(content);
            divider->setFixedHeight(1);
            divider->setStyleSheet(QStringLiteral("background: rgba(142, 142, 147, 0.4);"));
            auto* dividerLine = new QHBoxLayout;
            dividerLine->setContentsMargins(4, 20, 4, 10);
            dividerLine->addWidget(divider);
            column->addLayout(dividerLine);
        }
        auto* rowView = new ParameterRowView(model(), row.i, ParameterRowView::FieldStyle{45, 12},
                                             [this] { editingEnded(); }, content);
        rowView->slider()->onEditingBegan = [this] { model().beginGesture(); };
        rowView->onValueEdited = [this] { valueEdited(); };
        rows_ << rowView;
        column->addWidget(rowView);
    }
    column->addSpacing(30);

    auto* curveLine = new QHBoxLayout;
    curveLine->setContentsMargins(40, 0, 40, 110);
    toneCurve_ = new ToneCurveView(model(), PanelModel::identityCurve(), true,
                                   {QStringLiteral("Blacks"), QString(), QStringLiteral("Midtones"), QString(),
                                    QStringLiteral("Whites")},
                                   content);
    toneCurve_->onEdited = [this] { valueEdited(); };
    curveLine->addWidget(toneCurve_);
    column->addLayout(curveLine);
    column->addStretch(1);
    scrollArea_->setWidget(content);
    root->addWidget(scrollArea_, 1);

    model().changed = [this] { refreshRows(); };

    // Until the canvas gives a picture: the histogram of the chart symbol.
    setHistogramImage(platform::ui::systemSymbolImage(QStringLiteral("chart.bar.xaxis"), 64, Qt::white));
    histogramRefreshes_ = 0;

    platform::NotificationCenter::shared().observe(QStringLiteral("reset_image_properties"), this,
                                                   [this](const QString&, const QVariantMap&) {
                                                       panel_.handleResetNotification();
                                                       refreshHistogram();
                                                   });
}

AdjustmentsView::~AdjustmentsView()
{
    platform::NotificationCenter::shared().removeAll(this);
    model().changed = nullptr;
}

void AdjustmentsView::refreshRows()
{
    for (ParameterRowView* row : rows_)
        row->refresh();
    toneCurve_->update();
}

void AdjustmentsView::resetAll()
{
    QList<double> offsets;
    for (ParameterRowView* row : rows_)
        offsets << row->slider()->drawnThumbOffset();
    panel_.resetAll();
    for (qsizetype k = 0; k < rows_.size(); ++k)
        rows_[k]->slider()->glideFrom(offsets[k]);
    model().flush();
    refreshHistogram(true);
}

void AdjustmentsView::enhance()
{
    panel_.enhance(AutoEnhancementProvider::installed());
    model().flush();
    refreshHistogram(true);
}

void AdjustmentsView::editingEnded()
{
    model().requestSessionSave();
    model().flush();
    model().endGesture();
    refreshHistogram(true);
}

void AdjustmentsView::valueEdited()
{
    model().flush();
    refreshHistogram(true);
}

void AdjustmentsView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    scheduleReadBack();
}

void AdjustmentsView::scheduleReadBack()
{
    QPointer<AdjustmentsView> self(this);
    platform::Dispatch::mainAfter(kReadBackDelay, [self] {
        if (!self)
            return;
        self->panel_.syncValuesFromProperties();
        self->refreshHistogram();
    });
}

void AdjustmentsView::refreshHistogram(bool afterRender)
{
    MainViewController* shown = editor();
    if (!shown)
        return;
    QPointer<AdjustmentsView> self(this);
    QPointer<MainViewController> canvas(shown);
    const auto count = [self, canvas] {
        if (!self || !canvas || !canvas->imageView)
            return;
        const QImage picture = canvas->imageView->image();
        if (!picture.isNull())
            self->setHistogramImage(picture);
    };
    if (afterRender)
        shown->settleRender(count);
    else
        count();
}

void AdjustmentsView::setHistogramImage(const QImage& picture)
{
    std::optional<ImageHistogram> counts = sampledHistogram(picture);
    if (!counts)
        return;
    histogramCounts_ = counts;
    ++histogramRefreshes_;
    static_cast<HistogramBox*>(histogram_)->setCounts(std::move(counts));
}
