// Linked into the Qt test programs of the Windows build. Before Qt starts:
// the offscreen platform on Windows reads its fonts from one folder, which is
// the system's Fonts folder here; and the test log goes to the standard
// streams even where no console is attached (a CTest pipe, Wine), where Qt
// would otherwise send it to the debugger output only.

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <windows.h>

namespace {

struct QtTestSetup
{
    QtTestSetup()
    {
        if (!qEnvironmentVariableIsSet("QT_QPA_FONTDIR")) {
            wchar_t folder[MAX_PATH];
            const UINT length = ::GetWindowsDirectoryW(folder, MAX_PATH);
            if (length > 0 && length < MAX_PATH)
                qputenv("QT_QPA_FONTDIR",
                        (QString::fromWCharArray(folder, int(length)) + QStringLiteral("\\Fonts"))
                            .toUtf8());
        }
        qputenv("QT_FORCE_STDERR_LOGGING", "1");
    }
};

const QtTestSetup setup;

} // namespace
