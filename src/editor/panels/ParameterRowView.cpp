#include "editor/panels/ParameterRowView.h"

#include "common/SharedConstants.h"
#include "editor/panels/CustomSlider.h"
#include "editor/panels/PanelModel.h"
#include "editor/panels/TrackGradient.h"
#include "platform/ui/FontSubstitution.h"
#include "platform/ui/SystemSymbol.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QFontMetrics>
#include <QLineEdit>
#include <QLocale>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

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

QToolButton* stepButton(const QString& symbol, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setIcon(platform::ui::systemSymbol(symbol, white(0.85)));
    button->setIconSize(QSize(10, 10));
    button->setFixedSize(20, 18);
    button->setAutoRaise(true);
    button->setStyleSheet(QStringLiteral("QToolButton { background: rgba(142, 142, 147, 0.1); border: none; "
                                         "border-radius: 4px; padding: 4px; }"));
    return button;
}

} // namespace

ParameterRowView::ParameterRowView(PanelModel& model, int row, FieldStyle style,
                                   std::function<void()> onEditingEnded, QWidget* parent)
    : QWidget(parent), model_(model), row_(row)
{
    const EditParameter& parameter = model.parameters().at(row);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, panelColor());
    setPalette(palette);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 8, 16, 8);
    column->setSpacing(0);

    title_ = new QLabel(parameter.Title, this);
    title_->setFont(platform::ui::fontNamed(QStringLiteral("Avenir-Light"), 16));
    title_->setFixedWidth(100);
    title_->setStyleSheet(QStringLiteral("color: %1;").arg(rgba(white(0.5))));
    column->addWidget(title_, 0, Qt::AlignLeft);

    auto* line = new QHBoxLayout;
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(0);
    column->addLayout(line);

    slider_ = new CustomSlider(
        CustomSlider::Binding{[&model, row] { return model.value(row); },
                              [&model, row](double v) { model.setValue(row, v); }},
        parameter.range, parameter.defaultValue, trackGradient(rawValue(parameter.name)), this);
    slider_->onEditingEnded = std::move(onEditingEnded);
    line->addWidget(slider_, 1, Qt::AlignVCenter);

    field_ = new QLineEdit(this);
    fieldWidth_ = style.width;
    field_->setFixedWidth(style.width);
    field_->setFont(platform::ui::fontNamed(QStringLiteral("Avenir-Light"), style.fontSize));
    field_->setPlaceholderText(QString());
    field_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    field_->setStyleSheet(QStringLiteral("QLineEdit { color: %1; background: rgba(255, 255, 255, 0.06); "
                                         "border: 1px solid rgba(255, 255, 255, 0.2); border-radius: 5px; "
                                         "padding: 1px 3px; }")
                              .arg(rgba(white(0.8))));
    connect(field_, &QLineEdit::editingFinished, this, &ParameterRowView::commitField);
    line->addSpacing(6);
    line->addWidget(field_, 0, Qt::AlignVCenter);

    auto* steps = new QVBoxLayout;
    steps->setContentsMargins(0, 0, 0, 0);
    steps->setSpacing(2);
    stepUp_ = stepButton(QStringLiteral("chevron.up"), this);
    stepDown_ = stepButton(QStringLiteral("chevron.down"), this);
    steps->addWidget(stepUp_);
    steps->addWidget(stepDown_);
    line->addSpacing(6);
    line->addLayout(steps);
    connect(stepUp_, &QToolButton::clicked, this, [this] { step(+1); });
    connect(stepDown_, &QToolButton::clicked, this, [this] { step(-1); });

    reset_ = new QToolButton(this);
    reset_->setIcon(platform::ui::systemSymbol(QStringLiteral("arrow.counterclockwise"), white(0.6)));
    reset_->setIconSize(QSize(14, 14));
    reset_->setAutoRaise(true);
    reset_->setStyleSheet(QStringLiteral("QToolButton { border: none; padding: 4px; }"));
    line->addSpacing(4);
    line->addWidget(reset_, 0, Qt::AlignVCenter);
    line->addSpacing(4);
    connect(reset_, &QToolButton::clicked, this, [this] {
        const double before = model_.value(row_);
        model_.resetRow(row_);
        reportEdit(before);
    });

    // The row's controls are told apart by assistive tools by the row's title.
    slider_->setAccessibleName(parameter.Title + QStringLiteral(" slider"));
    field_->setAccessibleName(parameter.Title + QStringLiteral(" value"));
    stepUp_->setAccessibleName(parameter.Title + QStringLiteral(" up"));
    stepDown_->setAccessibleName(parameter.Title + QStringLiteral(" down"));
    reset_->setAccessibleName(QStringLiteral("Reset ") + parameter.Title);

    refresh();
}

QString ParameterRowView::formatted(double value)
{
    QString text = QLocale().toString(value, 'f', 2);
    const QChar point = QLocale().decimalPoint().at(0);
    if (text.contains(point)) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(point))
            text.chop(1);
    }
    if (text == QStringLiteral("-0"))
        text = QStringLiteral("0");
    return text;
}

std::optional<double> ParameterRowView::parsed(const QString& text)
{
    const QString trimmed = text.trimmed();
    bool ok = false;
    double value = QLocale().toDouble(trimmed, &ok);
    if (!ok)
        value = QLocale::c().toDouble(trimmed, &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

void ParameterRowView::refresh()
{
    slider_->update();
    const QString text = formatted(model_.value(row_));
    if (field_->hasFocus() && field_->isModified())
        return;
    shownText_ = text;
    if (field_->text() != text)
        field_->setText(text);
    fitFieldToText();
}

void ParameterRowView::fitFieldToText()
{
    // The style's width, or wider when a large typed value needs it: the
    // line edit would otherwise scroll and cut digits off. Beside the text
    // come the style sheet's padding (3) and border (1) and the line edit's
    // own margin (2) on each side, and room for the cursor.
    constexpr int chrome = 2 * (3 + 1 + 2) + 2;
    const int needed = QFontMetrics(field_->font()).horizontalAdvance(field_->text()) + chrome;
    const int width = std::max(fieldWidth_, needed);
    if (field_->width() != width || field_->minimumWidth() != width)
        field_->setFixedWidth(width);
}

void ParameterRowView::commitField()
{
    const QString text = field_->text();
    field_->setModified(false);
    if (text == shownText_)
        return;
    const double before = model_.value(row_);
    if (const std::optional<double> value = parsed(text))
        model_.setValue(row_, *value);
    refresh();
    // A value the model already held (or refused) shows its own text again.
    if (field_->text() != shownText_)
        field_->setText(shownText_);
    reportEdit(before);
}

void ParameterRowView::step(int direction)
{
    const double before = model_.value(row_);
    if (direction > 0)
        model_.stepUp(row_);
    else
        model_.stepDown(row_);
    reportEdit(before);
}

void ParameterRowView::reportEdit(double before)
{
    if (model_.value(row_) != before && onValueEdited)
        onValueEdited();
}
