// Shared set-up of the element view tests: fresh services, a catalogue of a
// few element types, a fresh shared element store, pictures, and a delegate
// that records each call with the number of undo steps the store held then.
#pragma once

#include "canvas/element/ElementDelegate.h"
#include "canvas/element/ElementHandleView.h"
#include "canvas/element/ElementView.h"
#include "canvas/view/CanvasImageView.h"
#include "catalogue/OEElementType.h"
#include "catalogue/OELoadManager.h"
#include "model/ElementStore.h"
#include "model/OEElementProperties.h"
#include "model/SessionManager.h"
#include "support/TestEnvironment.h"

#include <QStringList>

#include <memory>

namespace element_test {

// Element types of the test catalogue.
constexpr qint64 shadowType = 1;    // hasShadow, category "Birds"
constexpr qint64 plainType = 2;     // no shadow
constexpr qint64 vantonsType = 3;   // hasShadow, category "vANTONS"
constexpr qint64 unknownType = 77;  // not in the catalogue

inline QImage picture(int width, int height, QColor colour = QColor(200, 120, 40))
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

// A new element around a picture of the given size (the caller owns it).
inline ElementView* makeElement(qint64 type, int width = 100, int height = 50)
{
    return new ElementView(new CanvasImageView(picture(width, height)), type);
}

class RecordingDelegate : public ElementDelegate {
public:
    QStringList calls;
    // Undo steps the shared store held at each call.
    QList<qsizetype> undoDepth;

    void record(const char* name)
    {
        calls << QString::fromLatin1(name);
        undoDepth << ElementStore::shared().undoStack.size();
    }
    void elementDidBeginMoving(ElementView*) override { record("beginMoving"); }
    void elementDidChangeMoving(ElementView*) override { record("changeMoving"); }
    void elementDidEndMoving(ElementView*) override { record("endMoving"); }
    void elementDidBeginRotating(ElementView*) override { record("beginRotating"); }
    void elementDidChangeRotating(ElementView*) override { record("changeRotating"); }
    void elementDidEndRotating(ElementView*) override { record("endRotating"); }
    void elementDidClose(ElementView*) override { record("close"); }
    void elementDidTap(ElementView*) override { record("tap"); }
    void elementDidBeginShadow(ElementView*) override { record("beginShadow"); }
    void elementDidChangeShadow(ElementView*) override { record("changeShadow"); }
    void elementDidEndShadow(ElementView*) override { record("endShadow"); }
};

class ElementTest : public testing_support::ServicesTest {
protected:
    void SetUp() override
    {
        OELoadManager::resetShared();
        ElementStore::resetShared();
        SessionManager::resetShared();
        QList<std::shared_ptr<OEElementType>> types;
        const auto add = [&types](qint64 id, bool shadow, const char* category) {
            auto type = std::make_shared<OEElementType>();
            type->elementID = id;
            type->hasShadow = shadow;
            type->category = QString::fromLatin1(category);
            types << type;
        };
        add(shadowType, true, "Birds");
        add(plainType, false, "Birds");
        add(vantonsType, true, "vANTONS");
        OELoadManager::shared().elementTypes = types;
    }
    void TearDown() override
    {
        ElementStore::resetShared();
        SessionManager::resetShared();
        OELoadManager::resetShared();
    }
    ElementStore& store() { return ElementStore::shared(); }
};

} // namespace element_test
