/*
 * Keeps the prompt history, last prompt and ideas in memory and mirrors them to the user defaults
 * under three keys. `load` fills the fields from the store, and the saving methods change a field
 * and then write its whole value back. So `load` has to run before a save, or the save replaces
 * stored data with a value that never included it. One mutex-guarded instance serves the process,
 * but the mutex covers its creation and reset, not access to its fields.
 */
#include "ai/image/KestruneUser.h"

#include "platform/defaults/UserDefaults.h"
#include "platform/log/Log.h"

#include <QDateTime>
#include <QMutex>
#include <QTextBoundaryFinder>

#include <memory>

namespace {

const QString kPromptHistory = QStringLiteral("prompt_history");
const QString kLastPrompt = QStringLiteral("last_prompt");
const QString kPromptIdeas = QStringLiteral("prompt_ideas");

// Holds the instance in a pointer so that `resetShared` can drop it; both callers take
// `instanceMutex` first.
std::unique_ptr<KestruneUser>& instance()
{
    static std::unique_ptr<KestruneUser> user;
    return user;
}

// The first `count` user-perceived characters of `text`.
QString firstCharacters(const QString& text, int count)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int seen = 0;
    while (seen < count) {
        // A negative result means the text ended before `count` characters, so it is returned
        // whole. An "e" followed by a combining accent is one step here but two QChars, which is
        // why the cut uses the finder's position and not `count`.
        if (finder.toNextBoundary() < 0)
            return text;
        ++seen;
    }
    return text.left(finder.position());
}

// A stored value of the wrong type under `key` is moved under a backup key,
// so what this version cannot read is kept, once: the original goes, and the
// next launch finds nothing left to copy.
void keepUnreadable(platform::UserDefaults& defaults, const QString& key, bool readable)
{
    // A missing key also fails the typed read, so presence is checked to tell "nothing stored"
    // from "stored with another type".
    if (readable || !defaults.isPresent(key))
        return;
    const QString backupKey = key + QStringLiteral(".unreadable.") +
                              QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddTHHmmsszzz"));
    // The original is removed only after the copy succeeds; if the copy fails, it stays under its
    // own key.
    if (!defaults.set(backupKey, defaults.object(key))) {
        platform::platformLog(QStringLiteral("KestruneUser: \"%1\" cannot be read nor kept aside").arg(key));
        return;
    }
    defaults.remove(key);
    platform::platformLog(
        QStringLiteral("KestruneUser: \"%1\" cannot be read; moved it under \"%2\"").arg(key, backupKey));
}

} // namespace

std::optional<IMAGE_MODELS> imageModelFromRawValue(int rawValue)
{
    // The bounds match the first and last enumerators, so a model added after `luma` needs the
    // upper one raised; until then its raw value 7 gives none.
    if (rawValue < 0 || rawValue > 6)
        return std::nullopt;
    return IMAGE_MODELS(rawValue);
}

QString aspectRatioText(int rawValue)
{
    switch (rawValue) {
    case int(RENDER_ASPECT_RATIO::portrait): return QStringLiteral("9:16");
    case int(RENDER_ASPECT_RATIO::square): return QStringLiteral("1:1");
    case int(RENDER_ASPECT_RATIO::landscape2): return QStringLiteral("4:3");
    case int(RENDER_ASPECT_RATIO::portrait2): return QStringLiteral("3:4");
    // Landscape has no case of its own: raw value 0 lands here together with unknown ones such as
    // 9.
    default: return QStringLiteral("16:9");
    }
}

// Guards the creation of the one instance: the first access may come from
// any thread.
static QMutex& instanceMutex()
{
    static QMutex mutex;
    return mutex;
}

KestruneUser& KestruneUser::shared()
{
    QMutexLocker lock(&instanceMutex());
    if (!instance())
        instance() = std::make_unique<KestruneUser>();
    return *instance();
}

// References obtained earlier from `shared()` dangle after this. The next `shared()` builds a
// fresh instance with `isLoaded` false, so it can load again.
void KestruneUser::resetShared()
{
    QMutexLocker lock(&instanceMutex());
    instance().reset();
}

void KestruneUser::load()
{
    if (isLoaded)
        return;
    platform::UserDefaults& defaults = platform::UserDefaults::shared();
    const std::optional<QString> history = defaults.stringIfPresent(kPromptHistory);
    keepUnreadable(defaults, kPromptHistory, history.has_value());
    promptHistory = history.value_or(QString());
    // `size()` counts UTF-16 units, and a visible character takes at least one, so a text within
    // the limit here needs no slower character count. New prompts go in front, so the cut drops
    // the oldest ones.
    if (promptHistory.size() > maximumHistoryCharacters)
        promptHistory = firstCharacters(promptHistory, maximumHistoryCharacters);
    const std::optional<QStringList> storedIdeas = defaults.stringListIfPresent(kPromptIdeas);
    keepUnreadable(defaults, kPromptIdeas, storedIdeas.has_value());
    ideas = storedIdeas.value_or(QStringList());
    const std::optional<QString> last = defaults.stringIfPresent(kLastPrompt);
    keepUnreadable(defaults, kLastPrompt, last.has_value());
    lastPrompt = last.value_or(QString());
    isLoaded = true;
}

void KestruneUser::savePrompt(const QString& prompt, bool force)
{
    // Only the last prompt is compared: after "a cat", "A Cat" is skipped, but it is saved again
    // once another prompt has come between. `force` skips the check.
    if (!force && lastPrompt.compare(prompt, Qt::CaseInsensitive) == 0) {
        platform::debugLog("prompt duplicate - not saved again");
        return;
    }
    platform::UserDefaults& defaults = platform::UserDefaults::shared();
    lastPrompt = prompt;
    defaults.setString(kLastPrompt, lastPrompt);
    // Newest first, with a blank line after each prompt: saving "b" onto "a\n\n" gives
    // "b\n\na\n\n".
    promptHistory = prompt + QStringLiteral("\n\n") + promptHistory;
    defaults.setString(kPromptHistory, promptHistory);
}

void KestruneUser::setPromptHistory(const QString& history)
{
    platform::UserDefaults& defaults = platform::UserDefaults::shared();
    promptHistory = history;
    defaults.setString(kPromptHistory, promptHistory);
    defaults.setString(kLastPrompt, lastPrompt);
}

void KestruneUser::addIdea(const QString& idea)
{
    ideas.append(idea);
    platform::UserDefaults::shared().setStringList(kPromptIdeas, ideas);
}

bool KestruneUser::removeIdea(const QString& idea)
{
    // Takes out the first exact, case-sensitive match. `addIdea` does not filter duplicates, so an
    // equal idea further on stays in the list.
    const qsizetype index = ideas.indexOf(idea);
    if (index < 0)
        return false;
    ideas.removeAt(index);
    platform::UserDefaults::shared().setStringList(kPromptIdeas, ideas);
    return true;
}
