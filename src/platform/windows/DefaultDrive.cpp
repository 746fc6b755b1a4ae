#include "Platform.h"

namespace perchlet {

std::string_view defaultDrive()
{
    return "C"; // the system drive's letter, as the drive list names it
}

} // namespace perchlet
