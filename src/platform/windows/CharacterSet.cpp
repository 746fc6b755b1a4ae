#include "CharacterSet.h"

namespace perchlet {

void useUtf8CharacterSet() {}

} // namespace perchlet
