// The tint every navigation bar of the program takes unless it sets its own:
// one process-wide value, read when a bar is built. The stock-photo picker
// sets it to half-transparent white when it is made.
#pragma once

#include <QColor>

QColor navigationBarTintColor();
void setNavigationBarTintColor(const QColor& color);
