#pragma once

// The system services of the system the program was built for.

#include "Platform.h"

#include <memory>

namespace perchlet {

// Reads the user's locale once; may throw std::runtime_error when the
// system's calendar data cannot be loaded.
std::unique_ptr<Platform> makePlatform();

} // namespace perchlet
