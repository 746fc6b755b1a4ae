#pragma once

// The OS-neutral headers whose free functions windows/ implements: the
// platform factory, the user's folders and the ANSI code page.

#include "AnsiCodePage.h"
#include "Platform.h"
#include "PlatformFactory.h"
#include "UserFolders.h"
