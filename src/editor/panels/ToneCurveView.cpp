#include "editor/panels/ToneCurveView.h"

#include "common/SharedConstants.h"
#include "editor/panels/PanelModel.h"
#include "platform/ui/FontSubstitution.h"
#include "platform/ui/SystemSymbol.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace {

// The column's padding, and the curve area's own padding inside it.
constexpr double kPadding = 16;
constexpr double kAreaTop = 8, kAreaSide = 8, kAreaBottom = 20;
constexpr double kHeaderHeight = 24, kHeaderGap = 20, kItemSpacing = 8;
constexpr double kCaptionHeight = 16;

QColor white(double opacity)
{
    QColor c(Qt::white);
    c.setAlphaF(float(opacity));
    return c;
}

} // namespace

ToneCurveView::ToneCurveView(PanelModel& model, QList<double> pointsDefault, bool isExpanded, QStringList labels,
                             QWidget* parent)
    : QWidget(parent), model_(model), pointsDefault_(std::move(pointsDefault)), isExpanded_(isExpanded)
{
    title_ = new QLabel(QStringLiteral("Tone Curve"), this);
    title_->setFont(platform::ui::fontNamed(QStringLiteral("Avenir-Light"), 16));
    title_->setStyleSheet(QStringLiteral("color: rgba(255, 255, 255, 0.5); background: transparent;"));

    resetButton_ = new QToolButton(this);
    resetButton_->setIcon(platform::ui::systemSymbol(QStringLiteral("arrow.counterclockwise"), white(0.7)));
    resetButton_->setIconSize(QSize(16, 16));
    resetButton_->setAutoRaise(true);
    resetButton_->setStyleSheet(QStringLiteral("QToolButton { border: none; padding: 4px; background: transparent; }"));
    connect(resetButton_, &QToolButton::clicked, this, [this] {
        reset();
        if (onEdited)
            onEdited();
    });

    for (const QString& text : labels) {
        auto* caption = new QLabel(text, this);
        caption->setAlignment(Qt::AlignCenter);
        caption->setFont(platform::ui::fontNamed(QStringLiteral("Avenir-Light"), 12));
        caption->setStyleSheet(QStringLiteral("color: rgb(142, 142, 147); background: transparent;"));
        caption->setVisible(isExpanded_);
        captions_ << caption;
    }
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(sizeHint().height());
}

QSize ToneCurveView::sizeHint() const
{
    double h = kPadding + kHeaderHeight + kHeaderGap;
    if (isExpanded_)
        h += kItemSpacing + kAreaTop + areaHeight + kAreaBottom + kItemSpacing + kCaptionHeight;
    h += kPadding;
    return QSize(320, int(std::ceil(h)));
}

QRectF ToneCurveView::curveRect() const
{
    if (!isExpanded_)
        return {};
    const double top = kPadding + kHeaderHeight + kHeaderGap + kItemSpacing + kAreaTop;
    const double left = kPadding + kAreaSide;
    return QRectF(left, top, std::max(0.0, width() - 2 * left), areaHeight);
}

void ToneCurveView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const int headerTop = int(kPadding);
    title_->setGeometry(int(kPadding), headerTop, std::max(0, width() / 2), int(kHeaderHeight));
    const QSize button = resetButton_->sizeHint();
    resetButton_->setGeometry(width() - int(kPadding) - 4 - button.width(),
                              headerTop + (int(kHeaderHeight) - button.height()) / 2, button.width(),
                              button.height());
    layoutCaptions();
}

void ToneCurveView::layoutCaptions()
{
    if (captions_.isEmpty())
        return;
    const QRectF area = curveRect();
    const double lineLeft = kPadding, lineWidth = std::max(0.0, width() - 2 * kPadding);
    const double top = area.bottom() + kAreaBottom + kItemSpacing;
    const double share = lineWidth / double(captions_.size());
    for (qsizetype k = 0; k < captions_.size(); ++k)
        captions_[k]->setGeometry(QRectF(lineLeft + k * share, top, share, kCaptionHeight).toRect());
}

QPointF ToneCurveView::pointPosition(int index, int count, double value, QSizeF area)
{
    const double x = count > 1 ? index * area.width() / double(count - 1) : 0;
    return QPointF(x, (1 - value) * area.height());
}

double ToneCurveView::valueAt(double y, double height)
{
    if (!(height > 0))
        return 0;
    return 1 - std::min(std::max(y, 0.0), height) / height;
}

QPainterPath ToneCurveView::curvePath(const QList<double>& points, QSizeF size)
{
    QPainterPath path;
    const int n = int(points.size());
    for (int i = 0; i < n; ++i) {
        const QPointF p = pointPosition(i, n, points.at(i), size);
        if (i == 0)
            path.moveTo(p);
        else
            path.lineTo(p);
    }
    return path;
}

QList<double> ToneCurveView::gridLines(double width)
{
    QList<double> xs;
    for (int k = 0; k <= 4; ++k)
        xs << k * width * 0.25;
    return xs;
}

void ToneCurveView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, int(0.2 * 255)));
    p.drawRoundedRect(QRectF(rect()), 12, 12);
    if (!isExpanded_)
        return;

    const QRectF area = curveRect();
    p.translate(area.topLeft());
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(white(0.2), 1));
    for (double x : gridLines(area.width()))
        p.drawLine(QPointF(x, 0), QPointF(x, area.height()));

    QPen curvePen(white(0.7), 2, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    curvePen.setMiterLimit(10);
    p.setPen(curvePen);
    const QList<double>& points = model_.tonePoints();
    p.drawPath(curvePath(points, area.size()));

    for (int i = 0; i < int(points.size()); ++i) {
        const QPointF centre = pointPosition(i, int(points.size()), points.at(i), area.size());
        const QRectF circle(centre.x() - handleSize / 2, centre.y() - handleSize / 2, handleSize, handleSize);
        p.setPen(Qt::NoPen);
        p.setBrush(panelColor());
        p.drawEllipse(circle);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(white(0.6), 2));
        p.drawEllipse(circle.adjusted(1, 1, -1, -1));
    }
}

std::optional<int> ToneCurveView::handleAt(QPointF position) const
{
    if (!isExpanded_)
        return std::nullopt;
    const QRectF area = curveRect();
    const QPointF local = position - area.topLeft();
    const QList<double>& points = model_.tonePoints();
    for (int i = int(points.size()) - 1; i >= 0; --i) {
        const QPointF centre = pointPosition(i, int(points.size()), points.at(i), area.size());
        if (std::hypot(local.x() - centre.x(), local.y() - centre.y()) <= handleSize / 2)
            return i;
    }
    return std::nullopt;
}

void ToneCurveView::dragPoint(int index, double y) { model_.setTonePoint(index, valueAt(y, curveRect().height())); }

void ToneCurveView::restorePoint(int index)
{
    if (index >= 0 && index < pointsDefault_.size())
        model_.setTonePoint(index, pointsDefault_.at(index));
}

void ToneCurveView::reset() { model_.setTonePoints(PanelModel::identityCurve()); }

void ToneCurveView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    pressedHandle_ = handleAt(event->position());
    pressPosition_ = event->position();
    dragging_ = false;
    event->accept();
}

void ToneCurveView::mouseMoveEvent(QMouseEvent* event)
{
    if (!pressedHandle_)
        return;
    const QPointF position = event->position();
    if (!dragging_ && std::hypot(position.x() - pressPosition_.x(), position.y() - pressPosition_.y()) >=
                          dragStartDistance) {
        dragging_ = true;
        // The whole drag is one step of the photo's history.
        model_.beginGesture();
    }
    if (dragging_) {
        dragPoint(*pressedHandle_, position.y() - curveRect().top());
        update();
    }
    event->accept();
}

void ToneCurveView::mouseReleaseEvent(QMouseEvent* event)
{
    const bool dragged = dragging_;
    pressedHandle_.reset();
    if (dragging_)
        model_.endGesture();
    dragging_ = false;
    event->accept();
    if (dragged && onEdited)
        onEdited();
}

void ToneCurveView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    const std::optional<int> handle = handleAt(event->position());
    if (handle) {
        restorePoint(*handle);
        update();
    }
    pressedHandle_.reset();
    event->accept();
    if (handle && onEdited)
        onEdited();
}
