#include "ai/image/KestruneController.h"

KestruneController::KestruneController(QWidget* parent) : StandInScreen(QStringLiteral("IMAGE"), parent) {}
