// The device idiom the interface is laid out for. The desktop build runs the
// tablet interface, so it reports `pad`; tests switch idioms with an override.
#pragma once

#include <optional>

namespace platform::ui {

enum class DeviceIdiom { phone, pad, mac };

// The idiom in force: the override when one is set, otherwise `pad`.
DeviceIdiom currentIdiom();

// Replaces the idiom until cleared with an empty value. Main thread only.
void setIdiomOverride(std::optional<DeviceIdiom> idiom);

// Sets an override for the lifetime of the object and restores the previous one.
class ScopedIdiomOverride {
public:
    explicit ScopedIdiomOverride(DeviceIdiom idiom);
    ~ScopedIdiomOverride();
    ScopedIdiomOverride(const ScopedIdiomOverride&) = delete;
    ScopedIdiomOverride& operator=(const ScopedIdiomOverride&) = delete;

private:
    std::optional<DeviceIdiom> previous_;
};

} // namespace platform::ui
