#include "Platform.h"

namespace perchlet {

std::string_view defaultDrive()
{
    return "/"; // the root file system's mount point
}

} // namespace perchlet
