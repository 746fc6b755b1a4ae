#pragma once

// Switches the C library's locale for one test and restores the previous one
// afterwards, as QApplication switches it to the user's locale at start-up.

#include <clocale>
#include <string>

namespace perchlet::testing {

class ScopedCLocale
{
public:
    explicit ScopedCLocale(const char *name)
        : previous_(std::setlocale(LC_ALL, nullptr))
    {
        active_ = std::setlocale(LC_ALL, name) != nullptr;
    }
    ~ScopedCLocale() { std::setlocale(LC_ALL, previous_.c_str()); }
    ScopedCLocale(const ScopedCLocale &) = delete;
    ScopedCLocale &operator=(const ScopedCLocale &) = delete;

    // Whether the locale exists on this system and is now in force.
    bool active() const { return active_; }

private:
    std::string previous_;
    bool active_ = false;
};

} // namespace perchlet::testing
