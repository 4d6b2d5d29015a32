// Deterministic pictures for the fake backend: the same prompt, size and
// input always give the same pixels, so tests and screenshots are stable.
#pragma once

#include <QImage>
#include <QSize>
#include <QString>

namespace fake_backend {

// A picture drawn from a hash of the prompt, with the prompt's first words
// written across it.
QImage generatedPicture(const QString& prompt, QSize size, int variant = 0);
// The input recoloured: its hues turned by an amount taken from the prompt.
QImage remixed(const QImage& input, const QString& prompt);
// The input's transparent and half-transparent pixels filled with a
// generated picture of the prompt; the result is opaque.
QImage filledIn(const QImage& input, const QString& prompt);
// Twice the size of the input.
QImage upscaled(const QImage& input);
// A sentence on the picture's size and main colours.
QString described(const QImage& input);
// The idea, extended into a fuller prompt.
QString extendedPrompt(const QString& idea);
// A picture the program sent (or a fixture file), decoded only when it is one
// of the program's formats and no side passes `sentPictureSide`: a small file
// that claims huge dimensions is refused before anything is allocated.
constexpr int sentPictureSide = 4096;
QImage readSentPicture(const QByteArray& bytes);
// The size a ratio text stands for ("16:9" -> 1024x576); 1024x1024 when unknown.
QSize sizeForAspect(const QString& ratio);

} // namespace fake_backend
