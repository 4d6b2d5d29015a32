/*
 * Decides which prompt text a create accepts and drives the create button's state without touching
 * a widget. A create runs as onSend, then accept or reject; accept leads after a delay to
 * startRequest, and finishGeneration brings the phase back to idle. Changes to what is shown end
 * in notify, after which the owner reads the new state through the getters. Delayed steps reach
 * the frame through a weak pointer and do nothing once it is gone.
 */
#include "ai/image/KestrunePromptFrame.h"

#include "catalogue/PromptDetail.h"
#include "catalogue/StyleType.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/log/Log.h"

#include <QRandomGenerator>
#include <QTextBoundaryFinder>

#include <algorithm>

namespace {

const QString kAddIdea = QStringLiteral("+");

// Seconds.
constexpr double kRequestDelay = 0.3;
constexpr double kReenableDelay = 0.5;
constexpr double kLimitLabelTime = 1.0;
constexpr double kErrorLabelTime = 1.5;
constexpr double kTitleRestoreDelay = 1.5;

} // namespace

// self_ holds a pointer to this frame, not the frame itself, and is the one lasting strong
// reference. Once the frame is destroyed, the weak copies in waiting timers no longer lock.
KestrunePromptFrame::KestrunePromptFrame(Settings settings)
    : settings_(std::move(settings)), self_(std::make_shared<KestrunePromptFrame*>(this))
{
    button_.title = settings_.createButtonTitle;
}

KestrunePromptFrame::~KestrunePromptFrame() = default;

int KestrunePromptFrame::characterCount(const QString& text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    // The finder answers -1 at the end, so empty text counts 0. A letter followed by a combining
    // accent is two QChars but one step here.
    while (finder.toNextBoundary() > 0)
        ++count;
    return count;
}

QString KestrunePromptFrame::firstCharacters(const QString& text, int count)
{
    if (count <= 0)
        return QString();
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    for (int seen = 0; seen < count; ++seen) {
        if (finder.toNextBoundary() < 0)
            return text;
    }
    // The finder's position is in UTF-16 units, the same unit left() cuts by.
    return text.left(finder.position());
}

QString KestrunePromptFrame::validatedPrompt(const QString& viewText) const
{
    const int count = characterCount(viewText);
    if (count <= 2 || viewText == settings_.startText)
        return QString();
    // With a limit of 4000, exactly 4000 characters pass whole, while 4001 come back as 3999.
    if (count > settings_.promptLimit)
        return firstCharacters(viewText, settings_.promptLimit - 1);
    return viewText;
}

QString KestrunePromptFrame::limitTypedText(const QString& text)
{
    if (characterCount(text) <= settings_.promptLimit)
        return text;
    platform::debugLog(QStringLiteral("text over limit %1 chars").arg(settings_.promptLimit));
    limitLabelVisible_ = true;
    notify();
    std::weak_ptr<KestrunePromptFrame*> weak = self_;
    platform::Dispatch::mainAfter(kLimitLabelTime, [weak] {
        if (auto self = weak.lock()) {
            platform::debugLog(QStringLiteral("timer self.promptErrorLabel.isHidden = true"));
            (*self)->limitLabelVisible_ = false;
            (*self)->notify();
        }
    });
    // At a limit of 4000, text of 4001 characters is cut to 3994, so six more can be typed before
    // the next cut. The caller must write the result back into its view.
    return firstCharacters(text, settings_.promptLimit - 6);
}

QString KestrunePromptFrame::limitLabelText() const
{
    return QString::number(settings_.promptLimit) + QStringLiteral(" char limit");
}

QStringList KestrunePromptFrame::ideaList(const QStringList& userIdeas, const QList<PromptDetail>& details)
{
    QStringList list{kAddIdea};
    list += userIdeas;
    for (const PromptDetail& detail : details) {
        if (detail.categoryID == 0)
            list.append(detail.detail);
    }
    return list;
}

QString KestrunePromptFrame::textWithIdea(const QString& viewText, const QString& idea) const
{
    if (viewText == settings_.startText)
        return idea;
    return viewText + QLatin1Char(' ') + idea;
}

bool KestrunePromptFrame::canDeleteIdea(const QStringList& ideaList, int index, const QStringList& userIdeas)
{
    if (index <= 0 || index >= ideaList.size())
        return false;
    // Compares by text, since the list does not record where an entry came from.
    return userIdeas.contains(ideaList[index]);
}

QString KestrunePromptFrame::deleteIdeaText(const QString& idea)
{
    return QStringLiteral("Delete '") + idea + QStringLiteral("'?");
}

void KestrunePromptFrame::chooseStyle(int tag, const QList<StyleType>& styles)
{
    platform::debugLog(QStringLiteral("onStyleType %1").arg(tag));
    styleID = tag;
    // Cleared before the search, so a tag that no style has leaves no keys of the previous style
    // behind.
    styleKeys.clear();
    for (const StyleType& style : styles) {
        if (style.styleID == tag) {
            styleKeys = style.keys;
            break;
        }
    }
    notify();
}

void KestrunePromptFrame::clearStyle()
{
    styleID = 0;
    styleKeys.clear();
    notify();
}

void KestrunePromptFrame::onSend()
{
    button_.enabled = false;
    button_.alpha = 0.7;
    button_.spinner = true;
    if (!settings_.busyTitles.isEmpty()) {
        const int count = int(settings_.busyTitles.size());
        int index = randomIndex ? randomIndex(count) : int(QRandomGenerator::global()->bounded(count));
        // randomIndex is supplied from outside; the clamp turns an answer of 5 for three titles
        // into index 2.
        button_.title = settings_.busyTitles[std::clamp(index, 0, count - 1)];
    }
    std::weak_ptr<KestrunePromptFrame*> weak = self_;
    // The title returns on its own timer whatever the phase, so a longer request goes on under the
    // normal title with the spinner still showing.
    platform::Dispatch::mainAfter(kTitleRestoreDelay, [weak] {
        if (auto self = weak.lock()) {
            (*self)->button_.title = (*self)->settings_.createButtonTitle;
            (*self)->notify();
        }
    });
    createCancelled = false;
    errorVisible_ = false;
    notify();
}

void KestrunePromptFrame::accept(const QString& acceptedPrompt)
{
    prompt = acceptedPrompt;
    phase_ = Phase::starting;
    notify();
    std::weak_ptr<KestrunePromptFrame*> weak = self_;
    platform::Dispatch::mainAfter(kRequestDelay, [weak] {
        auto self = weak.lock();
        if (!self)
            return;
        KestrunePromptFrame* frame = *self;
        // The number goes up and the phase turns busy before startRequest is called, so the
        // request can take currentRequest() at once and find it current.
        ++frame->request_;
        frame->phase_ = Phase::busy;
        frame->notify();
        if (frame->startRequest)
            frame->startRequest();
    });
}

void KestrunePromptFrame::reject(const QString& message)
{
    if (!message.isEmpty())
        showPromptError(message);
    std::weak_ptr<KestrunePromptFrame*> weak = self_;
    platform::Dispatch::mainAfter(kReenableDelay, [weak] {
        if (auto self = weak.lock()) {
            // Nothing runs, so the button goes back to Idle as a whole: the
            // spinner of the tap goes too, not only the disabled state.
            if ((*self)->phase_ == Phase::idle) {
                (*self)->setIdleLook();
                (*self)->notify();
            }
        }
    });
}

void KestrunePromptFrame::showPromptError(const QString& message)
{
    errorText_ = message;
    errorVisible_ = true;
    notify();
    std::weak_ptr<KestrunePromptFrame*> weak = self_;
    platform::Dispatch::mainAfter(kErrorLabelTime, [weak] {
        if (auto self = weak.lock()) {
            (*self)->errorVisible_ = false;
            (*self)->notify();
        }
    });
}

void KestrunePromptFrame::cancelCreate()
{
    platform::debugLog(QStringLiteral("send cancelled!"));
    std::weak_ptr<KestrunePromptFrame*> weak = self_;
    platform::Dispatch::main([weak] {
        if (auto self = weak.lock()) {
            KestrunePromptFrame* frame = *self;
            // Set before the finish hook runs, so that code already sees the create as cancelled.
            frame->createCancelled = true;
            if (frame->finishRequested)
                frame->finishRequested();
            else
                frame->finishGeneration();
        }
    });
}

void KestrunePromptFrame::finishGeneration()
{
    // Leaving busy is what makes isCurrentRequest false for a late reply. request_ stays as it is;
    // the next accepted create raises it, so an old reply cannot match that one either.
    phase_ = Phase::idle;
    setIdleLook();
    notify();
    if (generationFinished)
        generationFinished();
}

void KestrunePromptFrame::setIdleLook()
{
    // The title is left alone here, because the timer started in onSend restores it.
    button_.enabled = true;
    button_.alpha = 1.0;
    button_.spinner = false;
}

void KestrunePromptFrame::notify()
{
    if (changed)
        changed();
}

double fitFontSize(double fontSize, double viewHeight, double minSize, double maxSize,
                   const std::function<double(double size)>& contentHeight)
{
    double size = fontSize;
    if (contentHeight(size) > viewHeight) {
        for (;;) {
            size -= 1;
            // The smallest size is returned even when the text is still too tall for the view.
            if (size < minSize)
                return minSize;
            if (contentHeight(size) <= viewHeight)
                return size;
        }
    }
    // In a view 100 high at size 18, growth needs content below 100 - 36 = 64. Between 64 and 100
    // the size stays as it is.
    while (contentHeight(size) < viewHeight - 2 * size) {
        const double larger = size + 1;
        if (larger > maxSize)
            return maxSize;
        if (contentHeight(larger) > viewHeight)
            return size;
        size = larger;
    }
    return size;
}
