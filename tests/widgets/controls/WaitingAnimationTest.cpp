// The word sphere and the dot galaxy: the word lists a prompt gives, the
// colour wave at a period boundary, the sizes in perspective (including points
// at and behind the eye), frames that depend only on time and seed, and the
// views themselves ticking on the virtual clock and painting offscreen.
#include "widgets/controls/DotGalaxy.h"
#include "widgets/controls/WordSphere.h"

#include "common/SharedConstants.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/ui/DeviceIdiom.h"

#include "support/TestEnvironment.h"

#include <QImage>
#include <QPainter>

#include <cmath>
#include <memory>
#include <numbers>
#include <random>

using waiting_cloud::RandomSource;

namespace {

RandomSource seeded(quint64 seed)
{
    auto engine = std::make_shared<std::mt19937_64>(seed);
    return [engine] { return quint64((*engine)()); };
}

// A source that always gives the same draw `u` of [0, 1].
RandomSource constantDraw(double u)
{
    return [u] { return quint64(std::llround(u * 0x1p53)) << 8; };
}

QStringList repeated(const QStringList& words, int count)
{
    QStringList out;
    for (int i = 0; i < count; ++i)
        out << words[i % words.size()];
    return out;
}

constexpr double period = 10.5;

class WaitingAnimationTest : public testing_support::ServicesTest {};

TEST_F(WaitingAnimationTest, PromptGivesTheWordsToShow)
{
    QStringList longPrompt;
    for (int i = 0; i < 250; ++i)
        longPrompt << QStringLiteral("w%1").arg(i);
    struct Row {
        const char* name;
        QString prompt;
        QStringList expected;
    };
    const Row rows[] = {
        {"empty", QString(), repeated({"ORVINE", "ART"}, 150)},
        {"one word", "sunset", repeated({"sunset"}, 200)},
        {"three words", "red blue green", repeated({"red", "blue", "green"}, 200)},
        {"250 words", longPrompt.join(' '), longPrompt.mid(0, 200)},
        {"double space", "cat  dog", repeated({"cat", "", "dog"}, 200)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(WordSphere::wordsOf(row.prompt), row.expected);
    }
    // The three-word list is 66 whole repetitions and the first two words again.
    const QStringList three = WordSphere::wordsOf("red blue green");
    EXPECT_EQ(three.mid(198), QStringList({"red", "blue"}));

    WordSphere sphere("cat  dog");
    sphere.setRandomSource(seeded(1));
    sphere.prepareWords();
    ASSERT_EQ(sphere.dots.size(), 200);
    EXPECT_EQ(sphere.dots[1].text, QString());
    EXPECT_EQ(sphere.dots[2].text, "dog");
    EXPECT_NE(sphere.dots[0].id, sphere.dots[3].id);
}

TEST_F(WaitingAnimationTest, UnitBallPointsStayInTheBall)
{
    const RandomSource random = seeded(7);
    double sumRadiusCubed = 0;
    for (int i = 0; i < 2000; ++i) {
        const auto p = waiting_cloud::randomUnitBallPoint(random);
        const double r = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
        ASSERT_LE(r, 1.0 + 1e-12);
        sumRadiusCubed += r * r * r;
    }
    // Uniform in volume: r^3 is uniform on [0, 1].
    EXPECT_NEAR(sumRadiusCubed / 2000, 0.5, 0.03);
    // The ends of the draw interval are reachable: a draw of 1 gives r = 1 and the pole.
    const auto top = waiting_cloud::randomUnitBallPoint(constantDraw(1.0));
    EXPECT_DOUBLE_EQ(top.z, 1.0);
}

TEST_F(WaitingAnimationTest, ColourWaveRestartsAtEachPeriodBoundary)
{
    WordSphere sphere("one two three four five");
    sphere.setRandomSource(seeded(3));
    sphere.prepareWords();
    const QColor indigo = sphere.colors[0];
    const QColor purple = sphere.colors[1];
    const QSizeF size(1500, 1200);

    // At the start of an even period every word shows indigo, of an odd one purple.
    for (const auto& [k, expected] : {std::pair{1000.0, indigo}, std::pair{1001.0, purple}}) {
        const auto frame = sphere.frameAt(k * period, size);
        ASSERT_EQ(frame.size(), 200);
        for (const auto& word : frame)
            ASSERT_EQ(word.colour.rgb(), expected.rgb()) << "period " << k;
    }

    // The wave runs down: the top word starts at once and ends after 5.5 s,
    // the bottom word starts only then.
    const double start = 1000 * period;
    // With the cloud in its random form a word's height is its random y.
    int top = 0, bottom = 0;
    for (int i = 0; i < sphere.dots.size(); ++i) {
        if (sphere.dots[i].randomY < sphere.dots[top].randomY)
            top = i;
        if (sphere.dots[i].randomY > sphere.dots[bottom].randomY)
            bottom = i;
    }
    const auto quarter = sphere.frameAt(start + 2.75, size);
    EXPECT_EQ(quarter[top].colour.rgb(), WordSphere::mixColor(indigo, purple, 0.5).rgb());
    EXPECT_EQ(quarter[bottom].colour.rgb(), indigo.rgb());
    const auto half = sphere.frameAt(start + 5.6, size);
    EXPECT_EQ(half[top].colour.rgb(), purple.rgb());
    EXPECT_NE(half[bottom].colour.rgb(), purple.rgb());
}

TEST_F(WaitingAnimationTest, MixColorBlendsComponents)
{
    const QColor mixed = WordSphere::mixColor(QColor(0, 100, 200), QColor(200, 100, 0), 0.25);
    EXPECT_EQ(mixed, QColor(50, 100, 150));
    EXPECT_EQ(mixed.alpha(), 255);
}

// Side of a dot galaxy square at time 0 (no turn) for a dot at depth z (unit ball).
double squareSide(double z)
{
    DotGalaxy galaxy;
    galaxy.dots = {Dot{QUuid::createUuid(), 0, 0, z}};
    const auto frame = galaxy.frameAt(0, QSizeF(400, 300), seeded(1));
    return frame.front().rect.width();
}

TEST_F(WaitingAnimationTest, SquaresShrinkWithDepthAndStayFiniteAtTheEye)
{
    struct Row {
        const char* name;
        double z;
        double side;
    };
    const Row rows[] = {
        {"back-most", 1.0, 3 * 300.0 / 620.0},       // about 1.45 points
        {"centre plane", 0.0, 3.0},
        {"front", -0.5, 3 * 300.0 / 140.0},
        {"just before the floor", -0.8, 3 * 300.0 / 44.0},
        {"at the eye", -300.0 / 320.0, 30.0},        // 300 / 0 without the floor
        {"behind the eye", -1.0, 30.0},              // negative without the floor
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_NEAR(squareSide(row.z), row.side, 1e-9);
    }
    EXPECT_NEAR(squareSide(1.0), 1.45, 0.01);
    EXPECT_DOUBLE_EQ(waiting_cloud::perspectiveFactor(-320), 10.0);

    // A word at or behind the eye gets a finite, positive font as well.
    WordSphere sphere("x");
    sphere.dots = {WordDot{QUuid::createUuid(), 0, 0, -1.0, "near"}, WordDot{QUuid::createUuid(), 0, 0, 1.0, "far"}};
    const auto words = sphere.frameAt(0, QSizeF(400, 300));
    EXPECT_DOUBLE_EQ(words[0].fontSize, 30.0 * 3.5);
    EXPECT_DOUBLE_EQ(words[0].blurRadius, 0.0);
    EXPECT_NEAR(words[1].fontSize, 3 * 300.0 / 620.0 * 3.5, 1e-9);
    EXPECT_DOUBLE_EQ(words[1].blurRadius, 2.0);
}

TEST_F(WaitingAnimationTest, WordFramesFollowTheIdiom)
{
    WordSphere sphere("x");
    sphere.dots = {WordDot{QUuid::createUuid(), 0.5, 0.25, 0.0, "mid"}};
    struct Row {
        platform::ui::DeviceIdiom idiom;
        double width;
        double fontScale;
    };
    for (const Row& row : {Row{platform::ui::DeviceIdiom::pad, 200, 3.5}, Row{platform::ui::DeviceIdiom::phone, 100, 3.0}}) {
        platform::ui::ScopedIdiomOverride idiom(row.idiom);
        const auto word = sphere.frameAt(0, QSizeF(400, 310)).front();
        EXPECT_EQ(word.frameSize, QSizeF(row.width, 20));
        EXPECT_DOUBLE_EQ(word.fontSize, 3 * row.fontScale);
        // Centre (200, 150) above the 10-point padding; x = 320 * 0.5, y = 110 * 0.25.
        EXPECT_NEAR(word.centre.x(), 200 + 160, 1e-9);
        EXPECT_NEAR(word.centre.y(), 150 + 27.5, 1e-9);
    }
}

TEST_F(WaitingAnimationTest, CloudsTurnWithAbsoluteTime)
{
    DotGalaxy galaxy;
    galaxy.dots = {Dot{QUuid::createUuid(), 1.0, 0, 0}};
    // A quarter turn of the galaxy (0.25 rad/s) brings x = 320 to z' = 320: the back.
    const double quarter = (std::numbers::pi / 2) / 0.25;
    const auto square = galaxy.frameAt(quarter, QSizeF(400, 300), seeded(1)).front();
    EXPECT_NEAR(square.rect.width(), 3 * 300.0 / 620.0, 1e-9);
    EXPECT_NEAR(square.rect.center().x(), 200, 1e-9);

    WordSphere sphere("x");
    sphere.dots = {WordDot{QUuid::createUuid(), -1.0, 0, 0, "w"}};
    // The word sphere turns the other way at 0.4 rad/s: a quarter turn takes
    // x = -320 to z' = 320, the back, where the blur is largest.
    const auto word = sphere.frameAt((std::numbers::pi / 2) / 0.4, QSizeF(400, 300)).front();
    EXPECT_NEAR(word.fontSize, 3 * 300.0 / 620.0 * 3.5, 1e-9);
    EXPECT_NEAR(word.blurRadius, 2.0, 1e-9);
    EXPECT_NEAR(word.centre.x(), 200, 1e-9);
}

TEST_F(WaitingAnimationTest, EqualTimeAndSeedGiveEqualFrames)
{
    auto galaxyFrame = [](quint64 seed, double time) {
        DotGalaxy galaxy;
        galaxy.setRandomSource(seeded(seed));
        galaxy.prepareDots();
        QImage image(1500, 1200, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        galaxy.paintFrame(painter, image.size(), time);
        return image;
    };
    const double t = 819'000'000.25;
    EXPECT_EQ(galaxyFrame(5, t), galaxyFrame(5, t));
    EXPECT_NE(galaxyFrame(5, t), galaxyFrame(6, t));
    EXPECT_NE(galaxyFrame(5, t), galaxyFrame(5, t + 1));

    auto sphereFrame = [](quint64 seed, double time) {
        WordSphere sphere("a turning cloud of words");
        sphere.setRandomSource(seeded(seed));
        sphere.prepareWords();
        QImage image(1500, 1200, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&image);
        sphere.paintFrame(painter, image.size(), time);
        return image;
    };
    // The text engine may shade the very first rasterisation of a glyph one
    // level differently from later ones; draw every word once before comparing.
    sphereFrame(5, t);
    const QImage sphere = sphereFrame(5, t);
    EXPECT_EQ(sphere, sphereFrame(5, t));
    EXPECT_NE(sphere, sphereFrame(6, t));
    EXPECT_NE(sphere, sphereFrame(5, t + 0.5));
}

TEST_F(WaitingAnimationTest, GalaxyColoursChangeEveryTickAndDotsAreKept)
{
    DotGalaxy galaxy;
    galaxy.setRandomSource(seeded(9));
    EXPECT_TRUE(galaxy.frameAt(0, QSizeF(300, 300), seeded(1)).isEmpty()); // nothing before it appears
    galaxy.prepareDots();
    ASSERT_EQ(galaxy.dots.size(), 300);
    const QUuid first = galaxy.dots.front().id;
    galaxy.morphAmount = 40;
    galaxy.prepareDots(); // a second appearance keeps the dots and resets the form
    EXPECT_EQ(galaxy.dots.front().id, first);
    EXPECT_EQ(galaxy.morphAmount, 0);

    const RandomSource colours = seeded(2);
    const auto a = galaxy.frameAt(100, QSizeF(300, 300), colours);
    const auto b = galaxy.frameAt(100, QSizeF(300, 300), colours);
    int changed = 0;
    for (int i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].rect, b[i].rect);
        changed += a[i].colour != b[i].colour;
        EXPECT_EQ(a[i].colour.alpha(), 255);
    }
    EXPECT_EQ(changed, a.size());
}

// The views as a screen hosts them: shown, they prepare their particles and
// tick on the dispatch clock from the absolute time; hidden, they stop.
TEST_F(WaitingAnimationTest, ViewsTickOnTheClockAndPaint)
{
    const double base = 819'000'000.0;
    QWidget window;
    window.resize(700, 400);
    QPalette palette;
    palette.setColor(QPalette::Window, Qt::white);
    window.setPalette(palette);
    window.setAutoFillBackground(true);

    auto* sphere = new WordSphere("hello world", &window);
    sphere->setGeometry(0, 0, 350, 400);
    sphere->setRandomSource(seeded(11));
    sphere->setClock([base] { return base + platform::Dispatch::now(); });
    auto* galaxy = new DotGalaxy(&window);
    galaxy->setGeometry(350, 0, 350, 400);
    galaxy->setRandomSource(seeded(12));
    galaxy->setClock([base] { return base + platform::Dispatch::now(); });
    const double started = platform::Dispatch::now();

    EXPECT_TRUE(sphere->dots.isEmpty());
    window.show();
    EXPECT_EQ(sphere->dots.size(), 200);
    EXPECT_EQ(galaxy->dots.size(), 300);
    EXPECT_DOUBLE_EQ(sphere->tickDate(), base + started);

    clock().advance(0.1);
    EXPECT_NEAR(sphere->tickDate(), base + started + 0.09, 1e-6);  // ticks at 0.03, 0.06, 0.09
    EXPECT_NEAR(galaxy->tickDate(), base + started + 0.1, 1e-6);   // ticks at 0.05, 0.1

    const QImage shot = window.grab().toImage();
    int sphereLit = 0, sphereBlack = 0, galaxyColoured = 0;
    for (int y = 0; y < 400; y += 2)
        for (int x = 0; x < 700; x += 2) {
            const QColor c = shot.pixelColor(x, y);
            if (x < 350) {
                sphereBlack += c == Qt::black;
                sphereLit += c.blue() > 60;
            } else {
                galaxyColoured += c != Qt::white;
            }
        }
    EXPECT_GT(sphereBlack, 30000);    // black background under the words
    EXPECT_GT(sphereLit, 40);         // indigo words
    EXPECT_GT(galaxyColoured, 40);    // squares on the transparent galaxy
    EXPECT_EQ(shot.pixelColor(351, 2), QColor(Qt::white)); // transparent around them

    window.hide();
    const double stopped = sphere->tickDate();
    clock().advance(1.0);
    EXPECT_EQ(sphere->tickDate(), stopped);
    EXPECT_FALSE(galaxy->timeline().isRunning());

    // Coming back prepares new words but keeps the galaxy's dots.
    const QUuid word = sphere->dots.front().id;
    const QUuid dot = galaxy->dots.front().id;
    window.show();
    EXPECT_NE(sphere->dots.front().id, word);
    EXPECT_EQ(galaxy->dots.front().id, dot);
    EXPECT_TRUE(sphere->timeline().isRunning());
}

} // namespace
