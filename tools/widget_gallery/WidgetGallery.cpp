/*
 * Places caption-topped tiles at fixed positions, fills each with one control or a row of them,
 * and records the widget to be measured, so that the screenshot program can read names and
 * rectangles back. Nearly all the work happens in the constructor: tile() makes the frame, the
 * block below it sets up the control, and add() registers it. The tag cloud pulls its chips from a
 * data source that this class owns, while the word sphere and the dot galaxy take their time and
 * random numbers from the functions at the top. Teardown has a fixed order, because the cloud
 * still uses that data source while it is destroyed.
 */
#include "WidgetGallery.h"

#include "platform/dispatch/Dispatch.h"
#include "widgets/controls/BorderShimmerView.h"
#include "widgets/controls/CategoryButton.h"
#include "widgets/controls/CheckmarkView.h"
#include "widgets/controls/DotGalaxy.h"
#include "widgets/controls/HorizontalSliderView.h"
#include "widgets/controls/LeftAlignedCollectionViewFlowLayout.h"
#include "widgets/controls/PrecisionLevelSlider.h"
#include "widgets/controls/RadialGradientLayer.h"
#include "widgets/controls/TagCloudCollectionView.h"
#include "widgets/controls/ToolIconButton.h"
#include "widgets/controls/WordSphere.h"
#include "widgets/feedback/helpers/GradientView.h"
#include "widgets/feedback/helpers/Spinner.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>

#include <memory>
#include <random>

namespace {

// 26 August 2026, 12:00 UTC, in seconds since 1 January 2001: the time the
// animations are shown at, plus the time that passes on the dispatch clock.
constexpr double galleryTime = 809'438'400.0;

// Tiles are a little lighter than the window, which is what sets them apart, as they have no
// border.
const QColor windowColour(18, 18, 20);
const QColor tileColour(36, 36, 40);

// The engine sits behind a shared pointer so that copies of the returned function continue one
// sequence instead of each restarting it. The C++ standard fixes the output of mt19937_64, so a
// seed gives the same numbers on every platform.
waiting_cloud::RandomSource seeded(quint64 seed)
{
    auto engine = std::make_shared<std::mt19937_64>(seed);
    return [engine] { return quint64((*engine)()); };
}

// Reads the dispatch time afresh at each call, so the absolute time moves on with it: 45 steps of
// 1/60 s on that clock make it 0.75 s later.
waiting_cloud::Clock galleryClock()
{
    return [] { return galleryTime + platform::Dispatch::now(); };
}

// A prompt idea as the AI screens show it: a rounded chip with a thin rim.
class IdeaChip : public CollectionViewCell {
public:
    // Set by the data source before the chip is shown; both the size hint and the painting read
    // it.
    QString text;
    // The extra 24 px leave 12 on either side of the centred text.
    QSize sizeHint() const override { return QSize(fontMetrics().horizontalAdvance(text) + 24, 30); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // A one-pixel pen is centred on its path, so the half-pixel inset puts the rim on whole
        // pixels inside the widget. For a chip 30 high the path runs from 0.5 to 29.5 and the
        // stroke covers 0 to 30.
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(QColor(255, 255, 255, 90));
        // The unselected fill is mostly transparent, so its shade depends on what lies behind the
        // chip.
        p.setBrush(isSelected() ? QColor(94, 92, 230) : QColor(255, 255, 255, 28));
        p.drawRoundedRect(r, 15, 15);
        p.setPen(Qt::white);
        p.drawText(rect(), Qt::AlignCenter, text);
    }
};

} // namespace

// The tag cloud's data source and delegate.
struct WidgetGallery::Sources : CollectionViewDataSource, CollectionViewDelegate {
    // The position in this list is the item index, and the constructor selects by it, so
    // reordering the list changes which chip is highlighted.
    QStringList ideas{"misty harbour at dawn", "neon city", "a lighthouse", "storm over the sea",
                      "paper boats on a pond", "fog",          "violet sky",   "origami cranes",
                      "desert night",          "glass forest", "rainy street", "koi pond"};
    int numberOfItemsInSection(CollectionView*, int) override { return int(ideas.size()); }
    // The cast is unchecked: it holds only while the cloud's cells come from the IdeaChip factory
    // set in the constructor. The item must lie below the count returned above.
    CollectionViewCell* cellForItemAtIndexPath(CollectionView* view, IndexPath ip) override
    {
        auto* chip = static_cast<IdeaChip*>(view->dequeueReusableCell(TagCloudCollectionView::cellReuseIdentifier, ip));
        chip->text = ideas[ip.item];
        // The text is a plain field, so assigning it triggers no repaint; a reused chip needs this
        // call to drop its old text.
        chip->update();
        return chip;
    }
};

WidgetGallery::WidgetGallery(QWidget* parent) : QWidget(parent), sources_(new Sources)
{
    setWindowTitle(QStringLiteral("Widget gallery"));
    resize(windowWidth, windowHeight);
    // The tile captions inherit the white text colour from here; tile() changes only the
    // background role.
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, windowColour);
    palette.setColor(QPalette::WindowText, Qt::white);
    palette.setColor(QPalette::Link, QColor(94, 92, 230)); // the app's tint
    setPalette(palette);
    setAutoFillBackground(true);

    // Row 1: toolbar buttons, the category row, the tag cloud.
    {
        QWidget* t = tile(QStringLiteral("ToolIconButton"), QRect(20, 20, 380, 150));
        auto* bar = new QWidget(t);
        bar->setGeometry(10, 40, 360, 100);
        const QStringList icons{"icon-exposure", "icon-contrast", "icon-saturation", "icon-blur", "icon-shadow"};
        const QStringList titles{"Exposure", "Contrast", "Saturation", "Blur", "Shadow"};
        // Buttons are 32 wide at a step of 68, so they start at 20, 88, 156, 224 and 292, and the
        // last ends at 324 within the 360 px bar.
        for (int i = 0; i < icons.size(); ++i) {
            auto* button = new ToolIconButton(QRect(20 + 68 * i, 45, 32, 32), bar);
            button->setIcon(icons[i]);
            button->setup(titles[i], true);
            if (i == 1)
                button->setActive(true);
        }
        // Registers the whole bar, so the row counts as one piece with one rectangle.
        add(QStringLiteral("ToolIconButton"), bar);
    }
    {
        QWidget* t = tile(QStringLiteral("CategoryButton row"), QRect(420, 20, 380, 150));
        auto* row = new QWidget(t);
        row->setGeometry(10, 60, 360, 50);
        const QStringList names{"Adjust", "Filters", "Effects", "Elements"};
        for (int i = 0; i < names.size(); ++i) {
            auto* button = new CategoryButton(QRect(i * 90, 5, 86, 40), row);
            button->setTitle(names[i]);
            if (i == 0)
                button->applyActiveLook();
        }
        add(QStringLiteral("CategoryButton row"), row);
    }
    {
        // This tile reaches down to y = 270, 80 px into row 2, whose tiles therefore have to end
        // before x = 820.
        QWidget* t = tile(QStringLiteral("TagCloudCollectionView"), QRect(820, 20, 400, 250));
        // The factory belongs to the class, not to one cloud, so it is set before the cloud is
        // constructed and cleared straight after, leaving no IdeaChip factory behind for other
        // clouds.
        TagCloudCollectionView::setCellFactory([] { return new IdeaChip; });
        auto* cloud = new TagCloudCollectionView(t);
        TagCloudCollectionView::setCellFactory({});
        cloud->setGeometry(0, 36, 400, 214);
        cloud->setDataSource(sources_);
        cloud->setDelegate(sources_);
        cloud->selectItem({0, 2});
        add(QStringLiteral("TagCloudCollectionView"), cloud);
    }

    // Row 2: spinner, check mark, the two gradients and the shimmer.
    {
        QWidget* t = tile(QStringLiteral("Spinner"), QRect(20, 190, 130, 160));
        auto* spinner = new Spinner(QRect(25, 45, 80, 80), t);
        add(QStringLiteral("Spinner"), spinner);
    }
    {
        QWidget* t = tile(QStringLiteral("CheckmarkView"), QRect(160, 190, 150, 160));
        // A selected photo tile with its badge in the corner.
        auto* photo = new QWidget(t);
        photo->setGeometry(25, 40, 100, 100);
        QPalette palette = photo->palette();
        palette.setColor(QPalette::Window, QColor(90, 120, 150));
        photo->setPalette(palette);
        photo->setAutoFillBackground(true);
        // The badge ends 6 px from the top and right edges of the 100 px photo. Only the badge is
        // registered, not the photo.
        auto* badge = new CheckmarkView(QRect(70, 6, 24, 24), photo);
        add(QStringLiteral("CheckmarkView"), badge);
    }
    {
        QWidget* t = tile(QStringLiteral("GradientView"), QRect(320, 190, 140, 160));
        auto* gradient = new GradientView(t);
        gradient->setGeometry(10, 40, 120, 110);
        gradient->colors = {{QColor(94, 92, 230), 0.0}, {QColor(191, 90, 242), 0.6}, {QColor(255, 55, 95), 1.0}};
        // The colours are assigned to a plain field, so the gradient has to be told to take them
        // up.
        gradient->updateGradient();
        add(QStringLiteral("GradientView"), gradient);
    }
    {
        QWidget* t = tile(QStringLiteral("RadialGradientLayer"), QRect(470, 190, 170, 160));
        auto* gradient = new RadialGradientLayer(t);
        gradient->setGeometry(25, 40, 120, 110);
        add(QStringLiteral("RadialGradientLayer"), gradient);
    }
    {
        QWidget* t = tile(QStringLiteral("BorderShimmerView"), QRect(650, 190, 150, 160));
        auto* shimmer = new BorderShimmerView(t);
        shimmer->setGeometry(25, 45, 100, 100);
        add(QStringLiteral("BorderShimmerView"), shimmer);
    }

    // Row 3: the sliders.
    {
        QWidget* t = tile(QStringLiteral("PrecisionLevelSlider"), QRect(20, 370, 590, 110));
        auto* slider = new PrecisionLevelSlider(t);
        // The height comes from the slider itself; the tile has 65 px left below y = 45.
        slider->setGeometry(10, 45, 570, slider->sizeHint().height());
        slider->setValue(1.5f);
        add(QStringLiteral("PrecisionLevelSlider"), slider);
    }
    {
        QWidget* t = tile(QStringLiteral("HorizontalSliderView"), QRect(630, 370, 590, 110));
        auto* slider = new HorizontalSliderView(t);
        slider->setGeometry(20, 50, 550, 40);
        slider->slider->setValue(60);
        add(QStringLiteral("HorizontalSliderView"), slider);
    }

    // Row 4: the waiting animations at the size a sheet shows them.
    {
        QWidget* t = tile(QStringLiteral("WordSphere"), QRect(20, 500, 590, 450));
        auto* sphere = new WordSphere(QStringLiteral("a lighthouse on a cliff at dusk"), t);
        sphere->setGeometry(0, 36, 590, 414);
        sphere->setClock(galleryClock());
        // The sphere and the galaxy each get an engine of their own, so how many numbers one draws
        // does not alter the other.
        sphere->setRandomSource(seeded(2001));
        add(QStringLiteral("WordSphere"), sphere);
    }
    {
        QWidget* t = tile(QStringLiteral("DotGalaxy"), QRect(630, 500, 590, 450));
        auto* galaxy = new DotGalaxy(t);
        galaxy->setGeometry(0, 36, 590, 414);
        galaxy->setClock(galleryClock());
        galaxy->setRandomSource(seeded(2002));
        add(QStringLiteral("DotGalaxy"), galaxy);
    }
}

// QWidget's destructor would delete the tiles only after this body has run, when the data source
// is already gone.
WidgetGallery::~WidgetGallery()
{
    // The tag cloud asks its data source while it goes; take the widgets down first.
    const auto children = findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    // The list holds direct children only, since each tile deletes its own contents; a recursive
    // list would delete those twice. The entries in pieces_ turn null as their widgets go.
    qDeleteAll(children);
    delete sources_;
}

// The tile is a child of the window, which owns it. The caption takes y = 8 to 28, so callers
// place their content below that, in the tile's own coordinates.
QWidget* WidgetGallery::tile(const QString& caption, const QRect& frame)
{
    auto* t = new QWidget(this);
    t->setGeometry(frame);
    QPalette palette = t->palette();
    palette.setColor(QPalette::Window, tileColour);
    t->setPalette(palette);
    // A child widget does not paint its palette background by default; without this the window
    // colour would show through.
    t->setAutoFillBackground(true);
    auto* label = new QLabel(caption, t);
    label->setGeometry(12, 8, frame.width() - 14, 20);
    QFont font = label->font();
    // A size in pixels keeps the caption independent of the screen's font DPI.
    font.setPixelSize(12);
    font.setBold(true);
    label->setFont(font);
    return t;
}

// Takes no ownership. The order of calls is the order of pieces(), and so of the lines in the
// regions file.
void WidgetGallery::add(const QString& name, QWidget* widget) { pieces_.append({name, widget}); }

// Gives an empty rectangle once the widget is gone. Otherwise the widget must be a descendant of
// this window, as mapTo() requires. The offsets of all parents add up: the check mark badge lies
// at 160 + 25 + 70 = 255 across and 190 + 40 + 6 = 236 down, 24 by 24.
QRect WidgetGallery::pieceRect(const Piece& piece) const
{
    if (!piece.widget)
        return {};
    return QRect(piece.widget->mapTo(this, QPoint(0, 0)), piece.widget->size());
}
