// The two-ring spinner offscreen: colours by style, ring and label sizes,
// properties set by name applied only when it draws, and a second drawing
// pass that adds nothing and leaves the rotations running.
#include "widgets/feedback/helpers/Spinner.h"

#include "support/TestEnvironment.h"

#include <QApplication>
#include <QFontInfo>
#include <QLabel>
#include <QVariantAnimation>

namespace {

class SpinnerTest : public testing_support::ServicesTest {
protected:
    SpinnerTest()
    {
        window.resize(300, 300);
        spinner = new Spinner(QRect(100, 100, 100, 100), &window);
    }

    // The rings held still at their start angle, so pixels can be checked.
    QImage stillImage()
    {
        spinner->buildRings();
        for (const char* key : {"rotateOuter", "rotateInner"})
            spinner->animation(QString::fromLatin1(key))->pause();
        spinner->outerView->setRotation(0);
        spinner->innerView->setRotation(0);
        return spinner->grab().toImage();
    }

    QWidget window;
    Spinner* spinner = nullptr;
};

bool near(const QColor& a, const QColor& b, int tolerance = 3)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance && std::abs(a.alpha() - b.alpha()) <= tolerance;
}

TEST_F(SpinnerTest, StyleDecidesTheStrokeAndLabelColours)
{
    const QColor violet(0x76, 0x0f, 0xf3), green(0x00, 0xe7, 0x8b), grey = QColor::fromRgbF(0.5f, 0.5f, 0.5f);
    const QColor fileColour(Qt::magenta);
    struct Row {
        const char* name;
        SpinnerStyle style;
        QColor outer;
        QColor inner;
        QColor label;
    };
    const Row rows[] = {
        // The light style wins over what an interface file set.
        {"light", SpinnerStyle::Light, violet, green, QColor::fromRgbF(0.9333f, 0.9333f, 0.9333f)},
        {"dark", SpinnerStyle::Dark, grey, grey, grey},
        // No style keeps the configured colours.
        {"none", SpinnerStyle::None, fileColour, grey, QColor(Qt::black)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Spinner fresh(QRect(0, 0, 100, 100), &window);
        fresh.Style = row.style;
        ASSERT_TRUE(fresh.setProperty("outerStrokeColor", fileColour));
        spinner = &fresh;
        const QImage image = stillImage();
        EXPECT_EQ(fresh.outerView->strokeColor, row.outer);
        EXPECT_EQ(fresh.innerView->strokeColor, row.inner);
        EXPECT_EQ(fresh.label()->palette().color(QPalette::WindowText), row.label);
        // The arcs start at three o'clock and run clockwise through six:
        // the bottom of each ring is drawn, the top is not.
        EXPECT_TRUE(near(image.pixelColor(50, 97), row.outer)) << image.pixelColor(50, 97).name(QColor::HexArgb).toStdString();
        EXPECT_TRUE(near(image.pixelColor(50, 87), row.inner)) << image.pixelColor(50, 87).name(QColor::HexArgb).toStdString();
        EXPECT_EQ(image.pixelColor(50, 2).alpha(), 0);
        EXPECT_EQ(image.pixelColor(50, 12).alpha(), 0);
    }
    spinner = nullptr;
}

TEST_F(SpinnerTest, RingAndLabelSizesWithAndWithoutTheInnerRing)
{
    spinner->buildRings();
    EXPECT_EQ(spinner->outerView->geometry(), QRect(0, 0, 100, 100));
    EXPECT_EQ(spinner->innerView->geometry(), QRect(10, 10, 80, 80));
    EXPECT_TRUE(spinner->innerView->isVisibleTo(spinner));
    // 80 / 1.2 by 80, centred.
    EXPECT_NEAR(spinner->label()->width(), 66.7, 1.0);
    EXPECT_EQ(spinner->label()->height(), 80);
    EXPECT_LE((spinner->label()->geometry().center() - QPoint(50, 50)).manhattanLength(), 1);
    EXPECT_EQ(spinner->label()->alignment(), Qt::AlignCenter);
    EXPECT_TRUE(spinner->label()->wordWrap());

    // The switch takes effect at the next pass: the outer ring gives the label its size.
    ASSERT_TRUE(spinner->setProperty("enableInnerLayer", false));
    EXPECT_TRUE(spinner->innerView->isVisibleTo(spinner));
    spinner->buildRings();
    EXPECT_FALSE(spinner->innerView->isVisibleTo(spinner));
    EXPECT_NEAR(spinner->label()->width(), 83.3, 1.0);
    EXPECT_EQ(spinner->label()->height(), 100);

    // An end stroke of 1 draws the whole circle: the top is drawn too.
    spinner->outerEndStroke = 1.0;
    const QImage image = stillImage();
    EXPECT_TRUE(near(image.pixelColor(50, 2), QColor(0x76, 0x0f, 0xf3)));
    EXPECT_EQ(image.pixelColor(50, 12).alpha(), 0); // no inner ring any more
}

TEST_F(SpinnerTest, PropertiesSetByNameWaitForTheNextDrawing)
{
    spinner->buildRings();
    const struct {
        const char* name;
        QVariant value;
    } rows[] = {
        {"outerLineWidth", 8.0},     {"innerLineWidth", 3.0},          {"outerEndStroke", 0.25},
        {"innerEndStroke", 0.75},    {"outerFillColor", QColor(Qt::red)}, {"innerFillColor", QColor(Qt::blue)},
        {"labelText", QStringLiteral("Loading")}, {"labelFontSize", 17.0}, {"outerAnimationDuration", 3.0},
    };
    for (const auto& row : rows)
        ASSERT_TRUE(spinner->setProperty(row.name, row.value)) << row.name;
    // Stored, not applied.
    EXPECT_DOUBLE_EQ(spinner->outerLineWidth, 8.0);
    EXPECT_DOUBLE_EQ(spinner->outerView->lineWidth, 5.0);
    EXPECT_EQ(spinner->label()->text(), QString());

    spinner->buildRings();
    EXPECT_DOUBLE_EQ(spinner->outerView->lineWidth, 8.0);
    EXPECT_DOUBLE_EQ(spinner->innerView->lineWidth, 3.0);
    EXPECT_DOUBLE_EQ(spinner->outerView->endStroke, 0.25);
    EXPECT_DOUBLE_EQ(spinner->innerView->endStroke, 0.75);
    EXPECT_EQ(spinner->outerView->fillColor, QColor(Qt::red));
    EXPECT_EQ(spinner->innerView->fillColor, QColor(Qt::blue));
    EXPECT_EQ(spinner->label()->text(), QStringLiteral("Loading"));
    EXPECT_EQ(spinner->label()->font().pixelSize(), 17); // one design point is one pixel
}

TEST_F(SpinnerTest, ASecondDrawingPassAddsNothingAndKeepsTheRotations)
{
    window.show();
    spinner->buildRings();
    QVariantAnimation* outer = spinner->animation(QStringLiteral("rotateOuter"));
    QVariantAnimation* inner = spinner->animation(QStringLiteral("rotateInner"));
    ASSERT_NE(outer, nullptr);
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(outer->startValue().toDouble(), 2 * M_PI);
    EXPECT_EQ(outer->endValue().toDouble(), 0.0);
    EXPECT_EQ(outer->duration(), 2000);
    EXPECT_EQ(inner->startValue().toDouble(), 0.0);
    EXPECT_EQ(inner->duration(), 1600);
    QLabel* label = spinner->label();

    spinner->labelText = QStringLiteral("Again");
    spinner->buildRings();
    spinner->repaint();
    EXPECT_EQ(spinner->findChildren<SpinnerRing*>().size(), 2);
    EXPECT_EQ(spinner->findChildren<QLabel*>().size(), 1);
    EXPECT_EQ(spinner->label(), label);
    EXPECT_EQ(label->text(), QStringLiteral("Again"));
    EXPECT_EQ(spinner->animation(QStringLiteral("rotateOuter")), outer);
    EXPECT_EQ(spinner->animation(QStringLiteral("rotateInner")), inner);
    EXPECT_EQ(outer->state(), QAbstractAnimation::Running);

    // Asking for a rotation again restarts that ring under the same key.
    spinner->animateOuterRing();
    EXPECT_NE(spinner->animation(QStringLiteral("rotateOuter")), nullptr);
    EXPECT_EQ(spinner->findChildren<QVariantAnimation*>().size(), 2);
}

TEST_F(SpinnerTest, AnUnknownFontNameLeavesTheDefaultFont)
{
    spinner->labelFont = QStringLiteral("NoSuchFontAnywhere-Bold");
    spinner->labelText = QStringLiteral("Wait");
    spinner->buildRings();
    EXPECT_EQ(QFontInfo(spinner->label()->font()).family(), QFontInfo(QApplication::font()).family());
}

} // namespace
