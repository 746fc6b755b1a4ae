/*
 * Creates the Windows implementation of Platform for the factory.
 */
#include "WindowsPlatform.h"
#include "WindowsServices.h"

namespace perchlet {

std::unique_ptr<Platform> makePlatform()
{
    return std::make_unique<WindowsPlatform>();
}

} // namespace perchlet
