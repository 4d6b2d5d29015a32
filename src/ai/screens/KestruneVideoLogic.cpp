/*
 * Decides what the video screen shows and sends, without touching a widget. The static methods
 * calculate from their arguments alone, while the others keep the content shown, the busy flags
 * and the extend flag. The screen reports events, such as a set image or a started job, and reads
 * the outcome back through state(). Busy is stored apart from the content, so the end of a job
 * uncovers whatever was shown underneath.
 */
#include "ai/screens/KestruneVideoLogic.h"

#include "catalogue/PromptDetail.h"
#include "common/ImageHelpers.h"

namespace {

constexpr qint64 kIdeaCategory = 1;
const QString kAddIdea = QStringLiteral("+");

} // namespace

QString KestruneVideoLogic::startText() { return QStringLiteral("[Optional] Add camera movement."); }

QString KestruneVideoLogic::createButtonTitle() { return QStringLiteral("CREATE VIDEO"); }

QStringList KestruneVideoLogic::busyTitles()
{
    return {QStringLiteral("Animating..."), QStringLiteral("Imagining..."), QStringLiteral("Moving Pictures..."),
            QStringLiteral("Hallucinating...")};
}

KestrunePromptFrame::Settings KestruneVideoLogic::frameSettings()
{
    KestrunePromptFrame::Settings settings;
    settings.startText = startText();
    settings.promptLimit = promptLimit;
    settings.createButtonTitle = createButtonTitle();
    settings.busyTitles = busyTitles();
    return settings;
}

QString KestruneVideoLogic::sentPrompt(const KestrunePromptFrame& frame, const QString& viewText)
{
    // The frame accepts the text and cuts what is over the limit; this screen
    // also cuts a text of exactly the limit, so nothing it sends reaches it.
    const QString accepted = frame.validatedPrompt(viewText);
    // Read from the frame's settings, not from this class's constant, so the cut follows the frame
    // in use. With a limit of 500, 499 characters pass unchanged and 500 come back as 499.
    const int limit = frame.settings().promptLimit;
    if (KestrunePromptFrame::characterCount(accepted) >= limit)
        return KestrunePromptFrame::firstCharacters(accepted, limit - 1);
    return accepted;
}

KestruneVideoLogic::Orientation KestruneVideoLogic::orientation(const QSize& size)
{
    return size.height() > size.width() ? Orientation::portrait : Orientation::landscape;
}

QSize KestruneVideoLogic::startImageSize(Orientation orientation)
{
    return orientation == Orientation::portrait ? QSize(768, 1280) : QSize(1280, 768);
}

QImage KestruneVideoLogic::preparedStartImage(const QImage& image)
{
    if (image.isNull())
        return QImage();
    // The picture's own shape picks the frame: 1000 × 1500 is portrait, so it is scaled by 1280 /
    // 1500 to about 853 × 1280 and loses about 85 columns of width.
    return aspectFilled(image, QSizeF(startImageSize(orientation(image.size()))));
}

bool KestruneVideoLogic::takesImageWhileStatus(const QString& status)
{
    // The match is exact and case-sensitive; an empty or unlisted status lets the image in.
    return status != QLatin1String("PENDING") && status != QLatin1String("RUNNING") &&
           status != QLatin1String("Generating");
}

KestruneVideoLogic::Provider KestruneVideoLogic::provider(int duration)
{
    return duration == 5 ? Provider::pixverse : Provider::runway;
}

QRect KestruneVideoLogic::cancelButtonFrame(const QRect& createButtonFrame)
{
    // A create button at (100, 200) sized 160 × 40 gives side 40 and centre (70, 220), so the
    // frame is (50, 200, 40, 40).
    const int side = createButtonFrame.height();
    const int centreX = createButtonFrame.x() - cancelButtonOffset;
    const int centreY = createButtonFrame.y() + createButtonFrame.height() / 2;
    return QRect(centreX - side / 2, centreY - side / 2, side, side);
}

QStringList KestruneVideoLogic::ideaList(const QStringList& userIdeas, const QList<PromptDetail>& details)
{
    QStringList list{kAddIdea};
    list += userIdeas;
    for (const PromptDetail& detail : details) {
        if (detail.categoryID == kIdeaCategory)
            list.append(detail.detail);
    }
    return list;
}

QString KestruneVideoLogic::textWithIdea(const QString& viewText, const QString& idea)
{
    if (viewText.isEmpty() || viewText == startText())
        return idea;
    return viewText + QStringLiteral(", ") + idea;
}

KestruneVideoLogic::State KestruneVideoLogic::state() const
{
    // Busy is tested first because it hides the content without changing it.
    if (busy_)
        return State::busy;
    switch (content_) {
    case Content::placeholder:
        return State::idle;
    case Content::image:
        return State::ready;
    case Content::video:
        return State::showingVideo;
    }
    return State::idle;
}

void KestruneVideoLogic::startImageSet()
{
    content_ = Content::image;
    extendEnabled_ = false;
}

void KestruneVideoLogic::startImageDropped()
{
    // Only the placeholder gives way; a video stays on screen, but extending it is switched off
    // below.
    if (content_ == Content::placeholder)
        content_ = Content::image;
    extendEnabled_ = false;
}

void KestruneVideoLogic::videoShown()
{
    content_ = Content::video;
    extendEnabled_ = true;
}

void KestruneVideoLogic::busyStarted(bool onJobModel)
{
    busy_ = true;
    waitsOnModel_ = onJobModel;
}

void KestruneVideoLogic::busyEnded()
{
    busy_ = false;
    waitsOnModel_ = false;
}

void KestruneVideoLogic::cancelled()
{
    if (content_ == Content::video)
        content_ = Content::image;
}
