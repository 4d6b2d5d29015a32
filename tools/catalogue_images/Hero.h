// The home screen's hero picture: a wide landscape at sunset.
#pragma once

#include <QImage>

namespace painters {

// A panorama of `width` x `height` pixels (meant for about 2.4 : 1), the same
// bytes on every run.
QImage heroPicture(int width, int height);

} // namespace painters
