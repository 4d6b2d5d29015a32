// How the mask editor answers the screen that opened it (Replace, Portrait).
#pragma once

class QImage;

class KestruneImageEditDelegate {
public:
    virtual ~KestruneImageEditDelegate() = default;
    // Done: the canvas snapshot (erased parts transparent) and the element's
    // mask (opaque where the user erased).
    virtual void imageEditDidFinish(const QImage& image, const QImage& mask) = 0;
    virtual void imageEditDidCancel() = 0;
};
