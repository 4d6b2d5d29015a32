// The mask editor mid-erase, and the Replace and Portrait screens with a
// picture in and their result over them, the results painted by the fake
// backend.
#include "Fixtures.h"
#include "ScreenRegistry.h"

#include "FakeBackend.h"

#include "ai/edit/KestruneImageEdit.h"
#include "ai/edit/KestrunePortrait.h"
#include "ai/edit/KestruneReplace.h"
#include "canvas/element/ElementView.h"
#include "canvas/view/CanvasHost.h"
#include "canvas/view/CanvasImageView.h"
#include "platform/Services.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/settings/Settings.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

#include <memory>

namespace screenshots {

namespace {

// Owns the fake backend for as long as the screen lives.
class BackendHolder : public QObject {
public:
    BackendHolder(std::unique_ptr<fake_backend::FakeBackend> backend, QObject* parent)
        : QObject(parent), backend_(std::move(backend))
    {
    }

private:
    std::unique_ptr<fake_backend::FakeBackend> backend_;
};

bool useFakeBackend(QObject* owner)
{
    auto backend = std::make_unique<fake_backend::FakeBackend>();
    if (!backend->start())
        return false;
    platform::Settings& settings = platform::Services::current().settings();
    for (const auto& [key, value] : backend->settings())
        settings.set(key, value);
    new BackendHolder(std::move(backend), owner);
    return true;
}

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

// A figure before a backdrop: a person-like shape on a scene.
QImage figurePicture()
{
    QImage picture = scenePicture(768, 1024, 5).convertToFormat(QImage::Format_RGB32);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(60, 50, 110));
    p.drawRoundedRect(QRectF(234, 430, 300, 620), 120, 120);
    p.setBrush(QColor(230, 190, 160));
    p.drawEllipse(QPointF(384, 330), 95, 115);
    return picture;
}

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

std::unique_ptr<QWidget> replaceWithResult()
{
    auto screen = std::make_unique<KestruneReplace>();
    if (!useFakeBackend(screen.get()))
        return nullptr;
    screen->loadViewIfNeeded();
    screen->setImportedImage(scenePicture(1024, 683, 2));
    // The erased part: a hole in the middle of the picture.
    QImage edited = screen->image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    {
        QPainter p(&edited);
        p.setCompositionMode(QPainter::CompositionMode_Clear);
        p.fillRect(QRect(380, 380, 260, 260), Qt::transparent);
    }
    screen->imageEditDidFinish(edited, QImage());
    screen->setPromptText(QStringLiteral("a hot air balloon over the hills"));
    screen->onSend();
    return screen;
}

std::unique_ptr<QWidget> portraitWithResult()
{
    auto screen = std::make_unique<KestrunePortrait>();
    if (!useFakeBackend(screen.get()))
        return nullptr;
    screen->loadViewIfNeeded();
    QPointer<KestrunePortrait> shown(screen.get());
    // After the segmentation model has loaded (1 s after load).
    platform::Dispatch::mainAfter(1.2, [shown] {
        if (!shown)
            return;
        shown->setImportedImage(figurePicture());
        shown->setPromptText(QStringLiteral("on a beach at sunset"));
    });
    platform::Dispatch::mainAfter(3.0, [shown] {
        if (shown)
            shown->onSend();
    });
    return screen;
}

std::unique_ptr<QWidget> portraitWithPicture()
{
    auto screen = std::make_unique<KestrunePortrait>();
    screen->loadViewIfNeeded();
    QPointer<KestrunePortrait> shown(screen.get());
    platform::Dispatch::mainAfter(1.2, [shown] {
        if (!shown)
            return;
        shown->setImportedImage(figurePicture());
        shown->setPromptText(QStringLiteral("on a beach at sunset"));
    });
    return screen;
}

} // namespace

void registerMaskEditScreens(ScreenRegistry& registry)
{
    registry.registerScreen(
        QStringLiteral("mask-editor-erasing"), [](ScreenContext&) { return maskEditorErasing(); }, QSize(1500, 1200),
        1.0);
    registry.registerScreen(
        QStringLiteral("replace-result"), [](ScreenContext&) { return replaceWithResult(); }, QSize(1500, 1200), 3.0);
    registry.registerScreen(
        QStringLiteral("portrait-picture"), [](ScreenContext&) { return portraitWithPicture(); }, QSize(1500, 1200),
        4.0);
    registry.registerScreen(
        QStringLiteral("portrait-result"), [](ScreenContext&) { return portraitWithResult(); }, QSize(1500, 1200),
        6.0);
}

} // namespace screenshots
