// Point arithmetic, reuse identifiers, connection errors and the brush blend mode.
#include "render/support/BlendModeDraw.h"
#include "render/support/ConnectionErrors.h"
#include "render/support/PointMath.h"
#include "render/support/Reusable.h"

#include <QImage>
#include <QObject>
#include <QPainter>
#include <cmath>
#include <gtest/gtest.h>

namespace {

TEST(PointMath, OperatorsAndMeasures)
{
    QPointF p(2, 3);
    const QPointF q(4, -6);
    EXPECT_EQ(p * q, QPointF(8, -18));
    EXPECT_EQ(q / p, QPointF(2, -2));
    EXPECT_EQ(p + 1.5, QPointF(3.5, 4.5));
    p *= q;
    EXPECT_EQ(p, QPointF(8, -18));
    p /= QPointF(2, 3);
    EXPECT_EQ(p, QPointF(4, -6));
    EXPECT_DOUBLE_EQ(point::length(QPointF(3, 4)), 5.0);
    EXPECT_DOUBLE_EQ(point::squaredLength(QPointF(3, 4)), 25.0);
    EXPECT_DOUBLE_EQ(point::distance(QPointF(1, 1), QPointF(4, 5)), 5.0);
    EXPECT_EQ(point::normalized(QPointF(0, 0)), QPointF(0, 0));
    EXPECT_EQ(point::normalized(QPointF(0, -3)), QPointF(0, -1));
    QPointF n(6, 8);
    point::normalize(n);
    EXPECT_DOUBLE_EQ(n.x(), 0.6);
    EXPECT_DOUBLE_EQ(point::angleInDegrees(QPointF(0, 1)), 90.0);
    EXPECT_DOUBLE_EQ(point::angle(QPointF(-1, 0)), M_PI);
    EXPECT_NEAR(point::fromAngle(M_PI / 2).y(), 1.0, 1e-12);
    EXPECT_EQ(point::interpolate(QPointF(0, 10), QPointF(10, 20), 0.25), QPointF(2.5, 12.5));
}

TEST(Reusable, PrivateTypeDescriptionsYieldThePlainName)
{
    struct Row { const char* description; const char* identifier; };
    const Row rows[] = {
        {"(SettingsCell in _9A3F00B1)", "SettingsCell"},
        {"(settingsCell in _abc123)", "settingsCell"},  // case-insensitive hex
        {"SettingsCell", "SettingsCell"},
        {"(SettingsCell in _XYZ)", "(SettingsCell in _XYZ)"},
        {"(Settings Cell in _12)", "(Settings Cell in _12)"},
        {"x(SettingsCell in _12)", "x(SettingsCell in _12)"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(Reusable::reuseIdentifier(QString::fromLatin1(row.description)), QLatin1String(row.identifier))
            << row.description;
    EXPECT_EQ(Reusable::reuseIdentifier<QObject>(), QStringLiteral("QObject"));
}

TEST(Reusable, CapturesListWholeMatchThenGroups)
{
    EXPECT_EQ(Reusable::captures(QStringLiteral("(a)(\\d)"), QStringLiteral("a1 A2")),
              QStringList({"a1", "a", "1", "A2", "A", "2"}));
    EXPECT_TRUE(Reusable::captures(QStringLiteral("(unclosed"), QStringLiteral("unclosed")).isEmpty());
    EXPECT_TRUE(Reusable::captures(QStringLiteral("z"), QStringLiteral("abc")).isEmpty());
}

TEST(ConnectionErrors, OnlyOfflineCodesOfTheUrlDomain)
{
    struct Row { const char* domain; int code; bool offline; };
    const Row rows[] = {
        {connection::urlErrorDomain, -1005, true},  {connection::urlErrorDomain, -1009, true},
        {connection::urlErrorDomain, -1018, true},  {connection::urlErrorDomain, -1019, true},
        {connection::urlErrorDomain, -1020, true},  {connection::urlErrorDomain, -1001, false},
        {connection::urlErrorDomain, -1004, false}, {connection::urlErrorDomain, 0, false},
        {"PosixErrorDomain", -1009, false},         {"", -1005, false},
    };
    for (const Row& row : rows)
        EXPECT_EQ(connection::isNoInternetConnection({QString::fromLatin1(row.domain), row.code}), row.offline)
            << row.domain << " " << row.code;
}

TEST(BlendModeDraw, RawValuesAreExact)
{
    EXPECT_EQ(blend_mode_draw::fromRawValue(QStringLiteral("normal")), BlendModeDraw::normal);
    EXPECT_EQ(blend_mode_draw::fromRawValue(QStringLiteral("clear")), BlendModeDraw::clear);
    for (const char* bad : {"Normal", "CLEAR", "", "clear "})
        EXPECT_FALSE(blend_mode_draw::fromRawValue(QString::fromLatin1(bad))) << bad;
    EXPECT_EQ(blend_mode_draw::rawValue(BlendModeDraw::clear), QStringLiteral("clear"));
    QString error;
    EXPECT_FALSE(blend_mode_draw::decode(QStringLiteral("erase"), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(blend_mode_draw::decode(QStringLiteral("normal"), &error), BlendModeDraw::normal);
}

TEST(BlendModeDraw, ClearStrokeErasesAndNormalStrokePaints)
{
    QImage canvas(20, 20, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(QColor(0, 0, 255));
    {
        QPainter p(&canvas);
        p.setPen(QPen(QColor(255, 0, 0, 128), 4));
        p.setCompositionMode(blend_mode_draw::compositionMode(BlendModeDraw::normal));
        p.drawLine(0, 5, 19, 5);
        p.setCompositionMode(blend_mode_draw::compositionMode(BlendModeDraw::clear));
        p.drawLine(0, 15, 19, 15);
    }
    EXPECT_EQ(canvas.pixelColor(10, 15).alpha(), 0);
    const QColor painted = canvas.pixelColor(10, 5);
    EXPECT_EQ(painted.alpha(), 255);
    EXPECT_NEAR(painted.red(), 128, 2);
    EXPECT_NEAR(painted.blue(), 127, 2);
    EXPECT_EQ(canvas.pixelColor(10, 10), QColor(0, 0, 255));
}

} // namespace
