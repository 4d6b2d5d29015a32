// The picture the prompt-to-image screen shows while a request runs: a dark
// field with soft, slowly mixing colour clouds, calm enough for the busy
// animation's words to read over it.
#pragma once

#include <QImage>

namespace painters {

QImage renderPlaceholder(int width, int height);

} // namespace painters
