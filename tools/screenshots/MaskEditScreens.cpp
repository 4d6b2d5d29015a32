// The mask editor mid-erase; the Replace, Portrait and Expand screens with
// their picture in (Replace after an edit, Portrait after the segmentation)
// and their results in the edit-result viewer, painted as the local fake
// backend paints them; the describing screen with its picture described.
#include "Fixtures.h"
#include "ScreenRegistry.h"

#include "FakePictures.h"

#include "ai/edit/KestruneAnalyze.h"
#include "ai/edit/KestruneExpander.h"
#include "ai/edit/KestruneImageEdit.h"
#include "ai/edit/KestrunePortrait.h"
#include "ai/edit/KestruneReplace.h"
#include "ai/image/KestruneImageView.h"
#include "app/KestruneManager.h"
#include "canvas/element/ElementView.h"
#include "canvas/view/CanvasHost.h"
#include "canvas/view/CanvasImageView.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/resources/Resources.h"
#include "platform/vision/MultiArray.h"
#include "platform/vision/SegmentationModel.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

#include <memory>

namespace screenshots {

namespace {

// A left stroke across the element's picture, `from` and `to` in hundredths of its size.
void stroke(KestruneImageEdit* editor, QPointF from, QPointF to)
{
    ElementView* element = editor->selectedElement();
    if (!element)
        return;
    QWidget* viewport = editor->canvasHost->viewport();
    const auto send = [viewport](QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons buttons) {
        QMouseEvent event(type, at, viewport->mapToGlobal(at), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(viewport, &event);
    };
    const QSizeF size = element->contentView->bounds().size();
    const auto at = [&](QPointF p) {
        return element->contentView->convertPointTo(
            QPointF(size.width() * p.x() / 100, size.height() * p.y() / 100), nullptr);
    };
    const QPointF a = at(from);
    const QPointF b = at(to);
    send(QEvent::MouseButtonPress, a, Qt::LeftButton, Qt::LeftButton);
    for (int i = 1; i <= 40; ++i)
        send(QEvent::MouseMove, a + (b - a) * (i / 40.0), Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, b, Qt::LeftButton, Qt::NoButton);
}

// A generated figure before a plain backdrop (a demo portrait).
QImage figurePicture()
{
    return platform::Resources::shared().image(QStringLiteral("inspiration_10.jpg"));
}

// The imported scene with a hole erased in its middle, as the mask editor hands it back.
QImage erasedScene()
{
    QImage edited = ImageEditScreen::squared(scenePicture(1024, 683, 2)).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter p(&edited);
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    p.fillRect(QRect(380, 380, 260, 260), Qt::transparent);
    return edited;
}

const QString kReplacePrompt = QStringLiteral("a hot air balloon over the hills");
const QString kPortraitPrompt = QStringLiteral("on a beach at sunset");

std::unique_ptr<QWidget> maskEditorErasing()
{
    auto editor = std::make_unique<KestruneImageEdit>();
    editor->image = scenePicture(1024, 683, 3);
    editor->imageEditMode = ImageEditMode::replace;
    QPointer<KestruneImageEdit> shown(editor.get());
    // Painted once the element has been built at the first layout.
    platform::Dispatch::mainAfter(0.2, [shown] {
        if (!shown)
            return;
        stroke(shown, QPointF(25, 40), QPointF(70, 40));
        stroke(shown, QPointF(30, 55), QPointF(62, 60));
    });
    return editor;
}

std::unique_ptr<QWidget> replacePicture()
{
    auto screen = std::make_unique<KestruneReplace>();
    screen->loadViewIfNeeded();
    screen->setImportedImage(scenePicture(1024, 683, 2));
    screen->imageEditDidFinish(erasedScene(), QImage());
    screen->setPromptText(kReplacePrompt);
    return screen;
}

std::unique_ptr<QWidget> portraitPicture()
{
    auto screen = std::make_unique<KestrunePortrait>();
    screen->loadViewIfNeeded();
    QPointer<KestrunePortrait> shown(screen.get());
    // Once the segmentation model has loaded, 1 s after load.
    platform::Dispatch::mainAfter(1.2, [shown] {
        if (!shown)
            return;
        shown->setImportedImage(figurePicture());
        shown->setPromptText(kPortraitPrompt);
    });
    return screen;
}

std::unique_ptr<QWidget> resultViewer(const QImage& sent, const QString& prompt)
{
    auto viewer = std::make_unique<KestruneImageView>();
    viewer->image = fake_backend::filledIn(sent, prompt);
    viewer->prompt = prompt;
    return viewer;
}

// The figure cut out as the Portrait screen sends it: the segmenter in
// force run at once, its background made transparent.
QImage portraitCutOut()
{
    const QImage square = ImageEditScreen::squared(figurePicture());
    const std::unique_ptr<SegmentationModel> model = DeepLabV3::load();
    const std::optional<MultiArray> labels = model ? model->predict(square) : std::nullopt;
    if (!labels)
        return square;
    // The label picture is white over the background, black over subjects;
    // the mask is opaque over the background.
    const QImage labelled = labels->cgImage(0, 255).scaled(square.size());
    QImage mask(square.size(), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < mask.height(); ++y)
        for (int x = 0; x < mask.width(); ++x)
            mask.setPixel(x, y, qRgba(0, 0, 0, qGray(labelled.pixel(x, y))));
    return KestrunePortrait::cutOut(square, mask);
}

const QString kExpandPrompt = QStringLiteral("a wide valley under an evening sky");

std::unique_ptr<QWidget> expandPicture()
{
    auto screen = std::make_unique<KestruneExpander>();
    screen->loadViewIfNeeded();
    screen->setImportedImage(scenePicture(1024, 683, 4), kExpandPrompt);
    return screen;
}

std::unique_ptr<QWidget> analyzeDescribed()
{
    auto screen = std::make_unique<KestruneAnalyze>();
    screen->loadViewIfNeeded();
    screen->setImportedImage(scenePicture(1344, 768, 6));
    // The description as the fake backend gives it; its sound stays silent here.
    KestruneManager::shared().soundPlayer = [](const QString&) { return true; };
    screen->showDescription(QLatin1Char('"') + fake_backend::described(screen->image) + QLatin1Char('"'));
    return screen;
}

} // namespace

void registerMaskEditScreens(ScreenRegistry& registry)
{
    const QSize popup(1500, 1200);
    registry.registerScreen(
        QStringLiteral("mask-editor-erasing"), [](ScreenContext&) { return maskEditorErasing(); }, popup, 1.0);
    registry.registerScreen(QStringLiteral("replace-picture"), [](ScreenContext&) { return replacePicture(); }, popup);
    registry.registerScreen(
        QStringLiteral("replace-result"),
        [](ScreenContext&) { return resultViewer(erasedScene(), kReplacePrompt); }, popup);
    registry.registerScreen(
        QStringLiteral("portrait-picture"), [](ScreenContext&) { return portraitPicture(); }, popup, 4.0);
    registry.registerScreen(
        QStringLiteral("portrait-result"),
        [](ScreenContext&) { return resultViewer(portraitCutOut(), kPortraitPrompt); }, popup);
    registry.registerScreen(QStringLiteral("expand-picture"), [](ScreenContext&) { return expandPicture(); }, popup);
    registry.registerScreen(
        QStringLiteral("expand-result"),
        [](ScreenContext&) {
            return resultViewer(KestruneExpander::expandCanvas(scenePicture(1024, 683, 4), true), kExpandPrompt);
        },
        popup);
    registry.registerScreen(QStringLiteral("analyze-described"), [](ScreenContext&) { return analyzeDescribed(); },
                            popup);
}

} // namespace screenshots
