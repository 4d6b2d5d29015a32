/*
 * Keeps screens in a map by name and steps the virtual clock for their factories. A screen must be
 * registered before its presentation can be changed. Names come out in sorted order, not in order
 * of registration.
 */
#include "ScreenRegistry.h"

#include "platform/dispatch/VirtualClock.h"

#include <QCoreApplication>

namespace screenshots {

void ScreenContext::advance(double seconds)
{
    if (!clock_)
        return;
    constexpr double frame = 1.0 / 60.0;
    double left = seconds;
    // The tolerance keeps a rounding remainder from adding a step: 0.1 s takes six frames.
    while (left > 1e-9) {
        const double step = left < frame ? left : frame;
        clock_->advance(step);
        left -= step;
        QCoreApplication::processEvents();
    }
    // Reached even for zero seconds, so advance(0) still runs pending work.
    clock_->runPending();
    QCoreApplication::processEvents();
}

bool ScreenRegistry::registerScreen(const QString& name, ScreenFactory factory, QSize size, double settleSeconds)
{
    if (name.isEmpty() || !factory || entries_.count(name))
        return false;
    entries_.emplace(name, ScreenEntry{std::move(factory), size, settleSeconds});
    return true;
}

bool ScreenRegistry::setPresentation(const QString& name, Presentation presentation)
{
    const auto it = entries_.find(name);
    if (it == entries_.end())
        return false;
    it->second.presentation = presentation;
    return true;
}

QStringList ScreenRegistry::names() const
{
    QStringList list;
    for (const auto& [name, entry] : entries_)
        list << name;
    return list;
}

const ScreenEntry* ScreenRegistry::find(const QString& name) const
{
    const auto it = entries_.find(name);
    return it == entries_.end() ? nullptr : &it->second;
}

} // namespace screenshots
