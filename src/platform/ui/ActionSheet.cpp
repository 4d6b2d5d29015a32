#include "platform/ui/ActionSheet.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/log/Log.h"
#include "platform/ui/Presenter.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>

namespace platform::ui {

namespace {

const QColor kCardColour(44, 44, 46);
const QColor kSeparatorColour(255, 255, 255, 38);
const QColor kHeaderTextColour(255, 255, 255, 153);
const QColor kDimColour(0, 0, 0, 102);
const QColor kPressedColour(255, 255, 255, 30);
constexpr double kCornerRadius = 13;
constexpr int kBottomMargin = 8;

ActionSheetRecorder* g_recorder = nullptr;

// The rounded card that holds the header and the buttons.
class Card : public QWidget {
public:
    explicit Card(QWidget* parent) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(kCardColour);
        painter.drawRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
    }
};

constexpr qreal kTitlePointSize = 15;

// One action row: its title centred in the tint, a line above it.
class ActionButton : public QAbstractButton {
public:
    ActionButton(const QString& text, const QColor& tint, bool bold, bool lineAbove, int height, QWidget* parent)
        : QAbstractButton(parent), tint_(tint), lineAbove_(lineAbove)
    {
        setText(text);
        setFocusPolicy(Qt::TabFocus);
        QFont f = font();
        f.setPointSizeF(kTitlePointSize);
        f.setBold(bold);
        setFont(f);
        setFixedHeight(height);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    void setTint(const QColor& tint)
    {
        tint_ = tint;
        update();
    }

    QSize sizeHint() const override { return QSize(fontMetrics().horizontalAdvance(text()) + 32, height()); }

protected:
    // A title too long for the row is set smaller, down to three quarters
    // of its size, before any of it is cut.
    void resizeEvent(QResizeEvent* event) override
    {
        QAbstractButton::resizeEvent(event);
        QFont f = font();
        f.setPointSizeF(kTitlePointSize);
        const int room = width() - 24;
        while (f.pointSizeF() > 0.75 * kTitlePointSize && QFontMetrics(f).horizontalAdvance(text()) > room)
            f.setPointSizeF(f.pointSizeF() - 0.5);
        if (f != font())
            setFont(f);
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        if (isDown() || hasFocus())
            painter.fillRect(rect(), kPressedColour);
        if (lineAbove_)
            painter.fillRect(QRect(0, 0, width(), 1), kSeparatorColour);
        painter.setPen(tint_);
        painter.setFont(font());
        painter.drawText(rect().adjusted(12, 1, -12, 0), Qt::AlignCenter | Qt::TextSingleLine,
                         fontMetrics().elidedText(text(), Qt::ElideMiddle, width() - 24));
    }

private:
    QColor tint_;
    bool lineAbove_;
};

} // namespace

ActionSheet::ActionSheet(std::optional<QString> title, std::optional<QString> message, Style style, QWidget* parent)
    : QWidget(parent), title_(std::move(title)), message_(std::move(message)), style_(style)
{
    setFocusPolicy(Qt::StrongFocus);
}

ActionSheet::~ActionSheet() = default;

void ActionSheet::addAction(const QString& title, ActionStyle style, std::function<void()> handler)
{
    if (presented_) {
        platformLog(QStringLiteral("ActionSheet: actions must be added before presenting"));
        return;
    }
    if (style == ActionStyle::cancel && cancelIndex() >= 0) {
        platformLog(QStringLiteral("ActionSheet: only one cancel action is allowed"));
        return;
    }
    actions_.append({title, style, std::move(handler)});
}

void ActionSheet::setTint(const QColor& tint)
{
    tint_ = tint;
    for (const auto& button : buttons_) {
        if (button)
            static_cast<ActionButton*>(button.data())->setTint(tint);
    }
}

ActionSheet::Form ActionSheet::formFor(Style style, DeviceIdiom idiom)
{
    if (style == Style::alert)
        return Form::alert;
    return idiom == DeviceIdiom::pad ? Form::popover : Form::bottomSheet;
}

int ActionSheet::cancelIndex() const
{
    for (int i = 0; i < actions_.size(); ++i) {
        if (actions_.at(i).style == ActionStyle::cancel)
            return i;
    }
    return -1;
}

void ActionSheet::build()
{
    card_ = new Card(this);
    auto* layout = new QVBoxLayout(card_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    if (title_ || message_) {
        auto* header = new QWidget(card_);
        auto* headerLayout = new QVBoxLayout(header);
        headerLayout->setContentsMargins(16, 14, 16, 14);
        headerLayout->setSpacing(4);
        const auto addLabel = [&](const QString& text, bool bold) {
            auto* label = new QLabel(text, header);
            label->setWordWrap(true);
            label->setAlignment(Qt::AlignCenter);
            QFont f = label->font();
            f.setPointSizeF(13);
            f.setBold(bold);
            label->setFont(f);
            QPalette palette = label->palette();
            palette.setColor(QPalette::WindowText, kHeaderTextColour);
            label->setPalette(palette);
            headerLayout->addWidget(label);
        };
        if (title_ && !title_->isEmpty())
            addLabel(*title_, true);
        if (message_ && !message_->isEmpty())
            addLabel(*message_, false);
        layout->addWidget(header);
    }

    // Default actions in the order given, the cancel action last.
    const int rowHeight = style_ == Style::alert ? 44 : 52;
    buttons_ = QList<QPointer<QWidget>>(actions_.size());
    QList<int> order;
    for (int i = 0; i < actions_.size(); ++i) {
        if (actions_.at(i).style != ActionStyle::cancel)
            order.append(i);
    }
    if (const int cancel = cancelIndex(); cancel >= 0 && form_ != Form::popover)
        order.append(cancel);
    for (int index : order) {
        const Action& action = actions_.at(index);
        const bool lineAbove = layout->count() > 0;
        auto* button = new ActionButton(action.title, tint_, action.style == ActionStyle::cancel, lineAbove, rowHeight,
                                        card_);
        connect(button, &QAbstractButton::clicked, this, [this, index] { triggerAction(index); });
        layout->addWidget(button);
        buttons_[index] = button;
    }
}

int ActionSheet::cardHeight(int width) const
{
    if (!card_)
        return 0;
    // Without wrapped text the layout has no height-for-width answer.
    QLayout* layout = card_->layout();
    return layout->hasHeightForWidth() ? layout->totalHeightForWidth(width) : layout->totalSizeHint().height();
}

QRect ActionSheet::cardRect() const
{
    if (form_ != Form::bottomSheet)
        return rect();
    const int width = std::min(bottomSheetMaxWidth, std::max(0, this->width() - 2 * kBottomMargin));
    const int height = cardHeight(width);
    return QRect((this->width() - width) / 2, this->height() - kBottomMargin - height, width, height);
}

void ActionSheet::present(QWidget* presenter, QWidget* anchor, const QRect& anchorRect)
{
    if (presented_ || !presenter)
        return;
    form_ = formFor(style_, currentIdiom());
    build();

    PresentationOptions options;
    switch (form_) {
    case Form::alert:
        options.style = PresentationStyle::formSheet;
        options.preferredContentSize = QSize(alertWidth, cardHeight(alertWidth));
        options.userDismissible = false;
        break;
    case Form::popover:
        options.style = PresentationStyle::popover;
        options.preferredContentSize = QSize(popoverWidth, cardHeight(popoverWidth));
        options.sourceWidget = anchor ? anchor : presenter;
        options.sourceRect = anchorRect;
        options.userDismissible = true;
        break;
    case Form::bottomSheet:
        options.style = PresentationStyle::overFullScreen;
        options.userDismissible = false;
        break;
    }
    Presenter::present(this, presenter, options);
    if (!Presenter::isPresented(this))
        return;
    presented_ = true;
    // The card draws its own rounded background.
    setAutoFillBackground(false);
    card_->setGeometry(cardRect());
    setFocus(Qt::OtherFocusReason);

    if (g_recorder) {
        ActionSheetRecord record;
        record.title = title_;
        record.message = message_;
        record.style = style_;
        record.form = form_;
        for (const Action& action : actions_) {
            record.actionTitles.append(action.title);
            record.actionStyles.append(action.style);
        }
        record.tint = tint_;
        record.presenter = presenter;
        record.anchor = form_ == Form::popover ? options.sourceWidget : QPointer<QWidget>();
        record.sheet = this;
        g_recorder->presented.append(record);
    }
}

bool ActionSheet::triggerAction(int index)
{
    if (answered_ || index < 0 || index >= actions_.size())
        return false;
    finish(actions_.at(index).handler, true);
    return true;
}

bool ActionSheet::triggerAction(const QString& title)
{
    for (int i = 0; i < actions_.size(); ++i) {
        if (actions_.at(i).title == title)
            return triggerAction(i);
    }
    return false;
}

void ActionSheet::cancel()
{
    if (const int index = cancelIndex(); index >= 0)
        triggerAction(index);
}

QWidget* ActionSheet::buttonFor(int index) const
{
    return index >= 0 && index < buttons_.size() ? buttons_.at(index).data() : nullptr;
}

void ActionSheet::finish(std::function<void()> handler, bool dismiss)
{
    answered_ = true;
    if (dismiss && presented_) {
        // The handler runs once the sheet is gone, on the main queue.
        Presenter::dismiss(this, true, [handler = std::move(handler)] {
            if (handler)
                handler();
        });
    } else if (handler) {
        Dispatch::main(std::move(handler));
    }
}

int ActionSheet::soleDefaultIndex() const
{
    int found = -1;
    for (int i = 0; i < actions_.size(); ++i) {
        if (actions_.at(i).style != ActionStyle::defaultStyle)
            continue;
        if (found >= 0)
            return -1;
        found = i;
    }
    return found;
}

void ActionSheet::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        // Return takes an alert's one default action (OK, Delete beside Cancel);
        // with several to choose from it takes none.
        event->accept();
        if (style_ == Style::alert && !answered_ && soleDefaultIndex() >= 0)
            triggerAction(soleDefaultIndex());
        return;
    }
    if (key != Qt::Key_Escape) {
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    if (cancelIndex() >= 0)
        cancel();
    else if (form_ == Form::popover && !answered_)
        finish({}, true);
    else if (style_ == Style::alert && !answered_ && actions_.size() == 1)
        triggerAction(0);  // an alert that only acknowledges: Escape is its OK
}

void ActionSheet::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    // The dim area of a bottom sheet: the cancel action.
    if (form_ == Form::bottomSheet && !cardRect().contains(event->position().toPoint()))
        cancel();
}

void ActionSheet::hideEvent(QHideEvent* event)
{
    // Closed by the Presenter without an answer (a click beside the popover).
    if (presented_ && !answered_ && Presenter::isBeingDismissed(this)) {
        const int index = cancelIndex();
        finish(index >= 0 ? actions_.at(index).handler : std::function<void()>(), false);
    }
    QWidget::hideEvent(event);
}

void ActionSheet::paintEvent(QPaintEvent*)
{
    if (form_ != Form::bottomSheet)
        return;
    QPainter painter(this);
    painter.fillRect(rect(), kDimColour);
}

void ActionSheet::resizeEvent(QResizeEvent*)
{
    if (card_)
        card_->setGeometry(cardRect());
}

ActionSheetRecorder::ActionSheetRecorder() : previous_(g_recorder) { g_recorder = this; }

ActionSheetRecorder::~ActionSheetRecorder() { g_recorder = previous_; }

ActionSheetRecorder* ActionSheetRecorder::active() { return g_recorder; }

} // namespace platform::ui
