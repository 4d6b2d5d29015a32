// The prompt screens' shared logic: acceptance, cutting by characters as the
// user sees them, the typing limit and its label, the idea list and which
// chips can be deleted, the style choice, the create button's Idle/Busy way
// on the virtual clock, and the font fit.
#include "ai/image/KestrunePromptFrame.h"
#include "catalogue/PromptDetail.h"
#include "catalogue/StyleType.h"
#include "support/TestEnvironment.h"

namespace {

// The placeholder the prompt screens start with. It is passed in as startText, counts as no prompt
// when validated, and is replaced, not extended, by the first idea tapped.
const QString kStart = QStringLiteral("What do you want to create?");

// The limit is a parameter because the cut tests need small numbers: 10 lets an expected result be
// counted by hand, while the default 4000 is the number the label test expects.
KestrunePromptFrame::Settings settings(int limit = 4000)
{
    KestrunePromptFrame::Settings s;
    s.startText = kStart;
    s.promptLimit = limit;
    s.createButtonTitle = QStringLiteral("CREATE IMAGE");
    // Count and order matter to the create tests: randomIndex must be offered 3, index 0 must give
    // "Dreaming..." and index 1 "Painting...".
    s.busyTitles = {QStringLiteral("Dreaming..."), QStringLiteral("Painting..."), QStringLiteral("Mixing...")};
    return s;
}

// `count` user-perceived characters, each `unit`.
QString repeated(const QString& unit, int count)
{
    // The result's size() is count times the unit's code units, so three family emoji have size 24
    // yet count as 3 characters.
    QString text;
    for (int i = 0; i < count; ++i)
        text += unit;
    return text;
}

// Three surrogate pairs held together by two zero-width joiners: 2 + 1 + 2 + 1 + 2 code units. A
// cut at an index inside it would leave half a pair or a smaller family.
const QString kFamily = QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467");  // one character, 8 code units
const QString kAccented = QStringLiteral("e\u0301");                                     // é as e + combining accent

class KestrunePromptFrameTest : public testing_support::ServicesTest {};

} // namespace

TEST_F(KestrunePromptFrameTest, AcceptanceAndCutTable)
{
    // An empty expected text means the prompt is rejected.
    struct Row {
        const char* name;
        QString text;
        int limit;
        QString expected;
    };
    // The cut is uneven on purpose of the rule: a text of exactly the limit stays whole, but one
    // character over drops to limit - 1, so 4001 becomes 3999. With limit 10, eight x, the family
    // and two y make 11 characters and 9 are kept: the x and the whole emoji. Counted in code
    // units that text would be 18 long and the cut would fall inside the emoji.
    const QList<Row> rows = {
        {"two characters", QStringLiteral("ab"), 4000, QString()},
        {"three characters", QStringLiteral("abc"), 4000, QStringLiteral("abc")},
        {"the placeholder", kStart, 4000, QString()},
        {"empty", QString(), 4000, QString()},
        {"two emoji are two characters", kFamily + kFamily, 4000, QString()},
        {"three emoji are three", repeated(kFamily, 3), 4000, repeated(kFamily, 3)},
        {"exactly the limit is kept", repeated(QStringLiteral("x"), 4000), 4000, repeated(QStringLiteral("x"), 4000)},
        {"one over the limit keeps limit - 1", repeated(QStringLiteral("x"), 4001), 4000,
         repeated(QStringLiteral("x"), 3999)},
        {"an emoji at the cut stays whole", repeated(QStringLiteral("x"), 8) + kFamily + QStringLiteral("yy"), 10,
         repeated(QStringLiteral("x"), 8) + kFamily},
        {"a combining accent at the cut stays whole", repeated(QStringLiteral("x"), 8) + kAccented + QStringLiteral("yy"),
         10, repeated(QStringLiteral("x"), 8) + kAccented},
    };
    for (const Row& row : rows) {
        // The limit is fixed when the frame is built, so each row needs its own frame.
        KestrunePromptFrame frame(settings(row.limit));
        EXPECT_EQ(frame.validatedPrompt(row.text), row.expected) << row.name;
    }
}

TEST_F(KestrunePromptFrameTest, TypingOverTheLimitKeepsLimitMinusSixAndShowsTheLabelForOneSecond)
{
    KestrunePromptFrame frame(settings(4000));
    int changes = 0;
    frame.changed = [&] { ++changes; };

    // Despite its name this text is exactly at the limit, the longest one that passes unchanged
    // and shows no label.
    const QString under = repeated(QStringLiteral("x"), 4000);
    EXPECT_EQ(frame.limitTypedText(under), under);
    EXPECT_FALSE(frame.limitLabelVisible());

    const QString typed = repeated(QStringLiteral("x"), 4010);
    const QString kept = frame.limitTypedText(typed);
    // 4000 - 6 = 3994. After such a cut the user can type six more characters before the limit is
    // passed again.
    EXPECT_EQ(KestrunePromptFrame::characterCount(kept), 3994);
    EXPECT_TRUE(frame.limitLabelVisible());
    EXPECT_EQ(frame.limitLabelText(), QStringLiteral("4000 char limit"));
    // Only that the screen was told to refresh is checked, not how many times.
    EXPECT_GT(changes, 0);

    // Steps of 0.9 and then 0.2 seconds put the checks on both sides of the one-second mark, at
    // 0.9 and 1.1.
    clock().advance(0.9);
    EXPECT_TRUE(frame.limitLabelVisible());
    clock().advance(0.2);
    EXPECT_FALSE(frame.limitLabelVisible());

    // An emoji that straddles the typing cut is kept whole or dropped whole.
    KestrunePromptFrame small(settings(10));
    // 3 + 1 + 8 = 12 characters, over the limit of 10, so 10 - 6 = 4 are kept: three a and the
    // emoji. Four code units would have ended in half a surrogate pair.
    const QString emojiText = repeated(QStringLiteral("a"), 3) + kFamily + repeated(QStringLiteral("b"), 8);
    const QString cut = small.limitTypedText(emojiText);
    EXPECT_EQ(cut, repeated(QStringLiteral("a"), 3) + kFamily);
}

TEST_F(KestrunePromptFrameTest, IdeaListTapsAndDeletionRules)
{
    QList<PromptDetail> details;
    // Only category 0 supplies idea chips, so the entry of category 1 must be missing from the
    // list below.
    for (const auto& [category, text] : QList<std::pair<int, QString>>{
             {0, QStringLiteral("golden hour")}, {1, QStringLiteral("not an idea chip")}, {0, QStringLiteral("fog")}}) {
        PromptDetail d;
        d.categoryID = category;
        d.detail = text;
        details.append(d);
    }
    // "fog" is also a catalogue idea. The two are not merged, so it appears at index 2 as the
    // user's chip and at index 4 as the catalogue's.
    const QStringList user{QStringLiteral("my castle"), QStringLiteral("fog")};
    // The order is fixed: the add chip, the user's ideas, then the catalogue's in their own order.
    // canDeleteIdea relies on it, because with equal texts only the position tells whose chip it
    // is.
    const QStringList list = KestrunePromptFrame::ideaList(user, details);
    EXPECT_EQ(list, (QStringList{"+", "my castle", "fog", "golden hour", "fog"}));

    // "+" and catalogue ideas cannot be deleted; the user's own can (also a
    // user idea equal to a catalogue one, where the user's chip stands).
    struct Row {
        int index;
        bool deletable;
    };
    // -1 and 5 lie just outside the five entries and must answer false instead of reading past the
    // list.
    for (const Row& row : QList<Row>{{0, false}, {1, true}, {2, true}, {3, false}, {-1, false}, {5, false}})
        EXPECT_EQ(KestrunePromptFrame::canDeleteIdea(list, row.index, user), row.deletable) << row.index;
    // A user who saved "+" as an idea still cannot delete the add chip.
    EXPECT_FALSE(KestrunePromptFrame::canDeleteIdea(KestrunePromptFrame::ideaList({"+"}, {}), 0, {"+"}));
    EXPECT_EQ(KestrunePromptFrame::deleteIdeaText(QStringLiteral("fog")), QStringLiteral("Delete 'fog'?"));

    KestrunePromptFrame frame(settings());
    // textWithIdea returns the new text, so the result is fed back in for the second tap. The
    // first idea replaces the placeholder; the next is joined on with a space.
    QString text = frame.textWithIdea(kStart, QStringLiteral("fog"));
    EXPECT_EQ(text, QStringLiteral("fog"));
    text = frame.textWithIdea(text, QStringLiteral("golden hour"));
    EXPECT_EQ(text, QStringLiteral("fog golden hour"));
}

TEST_F(KestrunePromptFrameTest, StyleChoiceWithTagZeroAsNone)
{
    QList<StyleType> styles;
    for (const auto& [id, keys] : QList<std::pair<int, QString>>{
             {0, QString()}, {1, QStringLiteral("photograph, natural light")}, {2, QStringLiteral("cinematic still")}}) {
        StyleType s;
        s.styleID = id;
        s.keys = keys;
        styles.append(s);
    }
    // The rows run in order on one frame, so each starts from the choice before it. "The same
    // again" only tests a repeated tap because it follows the row with the same tag.
    struct Row {
        const char* name;
        int tag;
        int id;
        QString keys;
    };
    // Tag 9 shows that the id is taken from the tag even without a matching record; only the keys
    // fall back to empty.
    const QList<Row> rows = {
        {"a style", 2, 2, QStringLiteral("cinematic still")},
        {"the same again stays chosen", 2, 2, QStringLiteral("cinematic still")},
        {"tag 0 is none", 0, 0, QString()},
        {"another style", 1, 1, QStringLiteral("photograph, natural light")},
        {"a tag no record has: no keys", 9, 9, QString()},
    };
    KestrunePromptFrame frame(settings());
    EXPECT_EQ(frame.styleID, 0);
    EXPECT_TRUE(frame.styleKeys.isEmpty());
    for (const Row& row : rows) {
        frame.chooseStyle(row.tag, styles);
        EXPECT_EQ(frame.styleID, row.id) << row.name;
        EXPECT_EQ(frame.styleKeys, row.keys) << row.name;
    }
    // The table ends with empty keys, so a real style is chosen first to give clearStyle both an
    // id and keys to clear.
    frame.chooseStyle(1, styles);
    frame.clearStyle();
    EXPECT_EQ(frame.styleID, 0);
    EXPECT_TRUE(frame.styleKeys.isEmpty());
}

TEST_F(KestrunePromptFrameTest, AcceptedCreateGoesBusyAfterAThirdOfASecondWithARandomTitle)
{
    KestrunePromptFrame frame(settings());
    QList<int> counts;
    // Replaces the random choice, so the title is known: index 1 is "Painting...". The counts
    // received are kept to check the range offered.
    frame.randomIndex = [&](int count) {
        counts.append(count);
        return 1;
    };
    int started = 0;
    frame.startRequest = [&] { ++started; };

    // A flag left over from an earlier cancel; onSend must clear it, or the new create would look
    // cancelled from the start.
    frame.createCancelled = true;
    frame.onSend();
    // One entry, 3: the index is drawn once per tap, from the number of busy titles.
    EXPECT_EQ(counts, QList<int>{3});
    // In order: enabled, a value that falls from 1.0 to 0.7 while busy, spinner, title.
    const KestrunePromptFrame::CreateButtonLook busy{false, 0.7, true, QStringLiteral("Painting...")};
    EXPECT_EQ(frame.createButton(), busy);
    EXPECT_FALSE(frame.createCancelled);

    // accept stores the prompt at once but only enters the starting phase; startRequest waits
    // until 0.3 seconds have passed, checked here at 0.29 and 0.31.
    frame.accept(QStringLiteral("a lighthouse"));
    EXPECT_EQ(frame.prompt, QStringLiteral("a lighthouse"));
    EXPECT_EQ(frame.phase(), KestrunePromptFrame::Phase::starting);
    clock().advance(0.29);
    EXPECT_EQ(started, 0);
    clock().advance(0.02);
    EXPECT_EQ(started, 1);
    EXPECT_EQ(frame.phase(), KestrunePromptFrame::Phase::busy);
    // Read after the start, so it is the number of the running request; finishGeneration must make
    // it stale.
    const quint64 request = frame.currentRequest();
    EXPECT_TRUE(frame.isCurrentRequest(request));

    // The title comes back at 1.5 s; the button stays busy until the end.
    clock().advance(1.0);
    EXPECT_EQ(frame.createButton().title, QStringLiteral("Painting..."));
    // The title runs on its own delay, counted from onSend: 0.31 + 1.0 = 1.31 still shows the busy
    // title, 1.51 no longer does.
    clock().advance(0.2);
    EXPECT_EQ(frame.createButton(), (KestrunePromptFrame::CreateButtonLook{false, 0.7, true, "CREATE IMAGE"}));

    frame.finishGeneration();
    EXPECT_EQ(frame.createButton(), (KestrunePromptFrame::CreateButtonLook{true, 1.0, false, "CREATE IMAGE"}));
    EXPECT_EQ(frame.phase(), KestrunePromptFrame::Phase::idle);
    EXPECT_FALSE(frame.isCurrentRequest(request));
}

TEST_F(KestrunePromptFrameTest, RejectedCreateShowsTheErrorAndReturnsToIdleAtTheReenable)
{
    KestrunePromptFrame frame(settings());
    frame.randomIndex = [](int) { return 0; };
    int started = 0;
    frame.startRequest = [&] { ++started; };

    // onSend comes first, as in a real tap: the button is already busy when the prompt turns out
    // to be unusable, and reject has to bring it back.
    frame.onSend();
    frame.reject(QStringLiteral("Please enter a prompt."));
    EXPECT_TRUE(frame.promptErrorVisible());
    EXPECT_EQ(frame.promptErrorText(), QStringLiteral("Please enter a prompt."));
    EXPECT_FALSE(frame.createButton().enabled);

    clock().advance(0.49);
    EXPECT_FALSE(frame.createButton().enabled);
    clock().advance(0.02);
    // At 0.51 seconds the button works again while the busy title and the error still show. Both
    // are gone at 1.51, so re-enabling must not reset either of them.
    EXPECT_EQ(frame.createButton(), (KestrunePromptFrame::CreateButtonLook{true, 1.0, false, "Dreaming..."}));
    EXPECT_TRUE(frame.promptErrorVisible());
    clock().advance(1.0);
    EXPECT_FALSE(frame.promptErrorVisible());
    EXPECT_EQ(frame.createButton().title, QStringLiteral("CREATE IMAGE"));
    // Running out every remaining delay proves that a rejected create never starts a request, not
    // even late.
    clock().runAll();
    EXPECT_EQ(started, 0);

    // A rejection without a message (a screen with nothing to send) shows no label.
    frame.onSend();
    frame.reject(QString());
    EXPECT_FALSE(frame.promptErrorVisible());
    clock().advance(0.5);
    EXPECT_TRUE(frame.createButton().enabled);
}

TEST_F(KestrunePromptFrameTest, CancelEndsTheRequestOnTheNextTurnAndRetiresItsNumber)
{
    KestrunePromptFrame frame(settings());
    int finished = 0;
    frame.generationFinished = [&] { ++finished; };
    frame.onSend();
    frame.accept(QStringLiteral("a lighthouse"));
    clock().advance(0.3);
    const quint64 request = frame.currentRequest();

    // The cancel is queued: the flag is still false right after the call and changes only when the
    // pending work runs, with no time having to pass.
    frame.cancelCreate();
    EXPECT_FALSE(frame.createCancelled);
    clock().runPending();
    EXPECT_TRUE(frame.createCancelled);
    EXPECT_EQ(finished, 1);
    EXPECT_TRUE(frame.createButton().enabled);
    EXPECT_FALSE(frame.createButton().spinner);
    // An answer that arrives late for the cancelled request can be recognised and dropped by this
    // check.
    EXPECT_FALSE(frame.isCurrentRequest(request));
    // The busy title was still showing: it still returns at 1.5 s.
    EXPECT_NE(frame.createButton().title, QStringLiteral("CREATE IMAGE"));
    // From 0.3 to 1.8 seconds, past the title's return at 1.5.
    clock().advance(1.5);
    EXPECT_EQ(frame.createButton().title, QStringLiteral("CREATE IMAGE"));

    // A newer create has a newer number.
    frame.onSend();
    frame.accept(QStringLiteral("a harbour"));
    clock().advance(0.3);
    EXPECT_NE(frame.currentRequest(), request);
    EXPECT_FALSE(frame.createCancelled);
    EXPECT_FALSE(frame.isCurrentRequest(request));
    EXPECT_TRUE(frame.isCurrentRequest(frame.currentRequest()));
}

TEST_F(KestrunePromptFrameTest, DelaysOfAClosedScreenChangeNothing)
{
    // Declared outside the block so that it outlives the frame and can still be read after it is
    // gone.
    int started = 0;
    {
        KestrunePromptFrame frame(settings());
        frame.startRequest = [&] { ++started; };
        frame.onSend();
        frame.accept(QStringLiteral("a lighthouse"));
        // Adds the label's one-second delay to those of the start and the title, so the frame is
        // destroyed with all of them pending.
        frame.limitTypedText(repeated(QStringLiteral("x"), 4100));
    }
    // Anything still scheduled would fire here on a destroyed frame.
    clock().runAll();
    EXPECT_EQ(started, 0);
}

TEST(FitFontSize, ShrinksAndGrowsWithinBounds)
{
    // A text of `count` lines whose line height is 1.25 × the size.
    using Measure = std::function<double(double)>;
    // count is captured by value because the returned function outlives this call.
    auto lines = [](int count) -> Measure { return [count](double size) { return count * size * 1.25; }; };
    // A text that wraps onto more lines from 20 points on.
    const Measure wraps = [](double size) { return size < 20 ? 40.0 : 120.0; };
    struct Row {
        const char* name;
        double size;
        double viewHeight;
        Measure measure;
        double expected;
    };
    // Growing goes in whole points while the text is lower than the view less twice the size. With
    // two lines, size 22 gives 55 < 56 and moves on to 23, where 57.5 is not below 54, so it
    // stops. The wrapping text could grow from 19 (40 < 62), but at 20 it is 120 high and no
    // longer fits 100. Twenty lines stop at 13 although 325 is still too tall: the minimum wins
    // over the fit.
    const QList<Row> rows = {
        {"an exact fit stays", 20, 100, lines(4), 20},
        {"fits with no room to grow", 16, 100, lines(4), 16},          // 80 is not below 100 − 32
        {"too tall shrinks to the first size that fits", 22, 100, lines(4), 20},  // 110, 105, 100
        {"never below the minimum", 16, 100, lines(20), 13},
        {"grows while shorter than the view less twice the size", 16, 100, lines(2), 23},
        {"never above the maximum", 27, 1000, lines(1), 28},
        {"stops at the last size before the text no longer fits", 16, 100, wraps, 19},
    };
    for (const Row& row : rows)
        EXPECT_DOUBLE_EQ(fitFontSize(row.size, row.viewHeight, 13, 28, row.measure), row.expected) << row.name;
}
