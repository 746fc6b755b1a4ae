/*
 * Sets only the character classes to C.UTF-8, and only when the current locale's codeset is
 * neither "UTF-8" nor "utf8".
 */
#include "CharacterSet.h"

#include <clocale>
#include <cstring>
#include <langinfo.h>

namespace perchlet {

void useUtf8CharacterSet()
{
    const char *characterSet = nl_langinfo(CODESET);
    if (std::strcmp(characterSet, "UTF-8") != 0 && std::strcmp(characterSet, "utf8") != 0)
        std::setlocale(LC_CTYPE, "C.UTF-8");
}

} // namespace perchlet
