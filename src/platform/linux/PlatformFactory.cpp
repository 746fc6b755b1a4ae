/*
 * Builds the Linux platform, with its locale taken from the environment.
 */
#include "PlatformFactory.h"

#include "LinuxPlatform.h"

namespace perchlet {

std::unique_ptr<Platform> makePlatform()
{
    return std::make_unique<LinuxPlatform>();
}

} // namespace perchlet
