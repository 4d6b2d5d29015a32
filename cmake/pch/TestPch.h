// Precompiled for every test program: the widget set, the test frameworks and
// the Qt test helpers most tests include.
#pragma once

#include "WidgetsPch.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
