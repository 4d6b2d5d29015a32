// How the element library hands its results to the editor: the ID of a
// chosen catalogue element, a picture imported or pasted as a layer, or one
// imported or pasted as a sky. The editor implements it; the library and the
// grading panels hold it through a non-owning pointer.
#pragma once

#include <QImage>
#include <QtGlobal>

class ElementsViewDelegate {
public:
    virtual ~ElementsViewDelegate() = default;

    // `elementID` is the catalogue's `OEElementType::elementID`.
    virtual void selectCatalogueElement(qint64 elementID) = 0;
    virtual void addImportedElement(const QImage& image, bool isText) = 0;
    virtual void addImportedSky(const QImage& image) = 0;
};
