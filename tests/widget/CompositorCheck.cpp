// Prints whether the window system composites translucent windows and ends
// with 0 when that is what the first argument ("composited" or "plain")
// expects. Run on a real X server by tests/app/compositor_check.sh.

#include "WindowSystem.h"

#include <QApplication>
#include <cstdio>
#include <cstring>

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    const bool expected = argc > 1 && std::strcmp(argv[1], "composited") == 0;
    const bool found = perchlet::compositingAvailable();
    std::printf("%s\n", found ? "composited" : "plain");
    return found == expected ? 0 : 1;
}
