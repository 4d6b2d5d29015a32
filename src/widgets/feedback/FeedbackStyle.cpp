// Look helpers of the feedback widgets.
#include "widgets/feedback/FeedbackStyle.h"

#include "platform/dispatch/Dispatch.h"

namespace feedback_detail {

// Rounds to whole pixels with a floor of 1, because QFont does not accept a pixel size of zero or
// less: 12.6 gives 13 and 0.3 gives 1.
QFont avenirLight(double pointSize)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setWeight(QFont::Light);
    // One point of the design is one device-independent pixel.
    font.setPixelSize(qMax(1, qRound(pointSize)));
    return font;
}

// Reads RRGGBB or AARRGGBB, with or without a leading #. Six digits are made opaque by prepending
// FF; #80FF0000 is red with alpha 128. Any other length or a non-hex digit gives an invalid
// QColor.
QColor hexColor(const QString& text)
{
    QString digits = text.trimmed();
    if (digits.startsWith(QLatin1Char('#')))
        digits.remove(0, 1);
    if (digits.size() == 6)
        digits.prepend(QStringLiteral("FF"));
    if (digits.size() != 8)
        return {};
    bool ok = false;
    const uint value = digits.toUInt(&ok, 16);
    if (!ok)
        return {};
    return QColor((value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF, (value >> 24) & 0xFF);
}

QColor whiteLevel(double white, double alpha)
{
    QColor colour;
    colour.setRgbF(white, white, white, alpha);
    return colour;
}

QColor lightGray(double alpha) { return whiteLevel(2.0 / 3.0, alpha); }

// A queued call is not withdrawn, only disarmed. Each start has its own shared flag, which the
// queued call keeps alive, so restarting disarms the earlier call without touching the new one.
void DispatchTimer::start(double seconds, std::function<void()> fire)
{
    cancel();
    auto token = std::make_shared<bool>(true);
    token_ = token;
    platform::Dispatch::mainAfter(seconds, [token, fire = std::move(fire)] {
        if (!*token)
            return;
        *token = false;
        fire();
    });
}

void DispatchTimer::cancel()
{
    if (token_)
        *token_ = false;
    token_.reset();
}

} // namespace feedback_detail
