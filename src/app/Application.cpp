#include "Application.h"

#include "CharacterSet.h"
#include "ErrorReport.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QTranslator>
#include <exception>
#include <memory>

namespace perchlet {

Application::Application(int &argc, char **argv)
    : QApplication(argc, argv)
{
    // No display name: Qt would add it to every window title, and each window
    // and box carries exactly its own title.
    setApplicationName("Perchlet");
    setQuitOnLastWindowClosed(false);
    installQtTranslation(*this);
    // Qt has just taken the user's locale; without a UTF-8 character set
    // Xlib would store each Japanese window title as mojibake in WM_NAME.
    useUtf8CharacterSet();
}

bool installQtTranslation(QCoreApplication &application)
{
    // Built into the program where Qt is (Windows), else the system's.
    const QLocale japanese(QLocale::Japanese, QLocale::Japan);
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(japanese, "qtbase", "_", ":/translations") &&
        !translator->load(japanese, "qtbase", "_",
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    translator->setParent(&application);
    QCoreApplication::installTranslator(translator.release());
    return true;
}

bool Application::notify(QObject *receiver, QEvent *event)
{
    // The last line of defence: handlers catch at their own boundary, so an
    // exception reaching this point has already unwound through Qt's code.
    bool handled = false;
    reportErrors([&] { handled = QApplication::notify(receiver, event); });
    return handled;
}

void Application::showException(const QString &message)
{
    perchlet::showException(message);
}

void Application::showCreationError(const QString &message)
{
    QMessageBox box(QMessageBox::Critical, QStringLiteral("アプリケーションエラー"), message,
                    QMessageBox::Ok);
    box.setObjectName("CreationError");
    box.exec();
}

int runApplication(const std::function<std::shared_ptr<void>()> &createWindows)
{
    std::shared_ptr<void> windows;
    try {
        windows = createWindows();
    } catch (const std::exception &error) {
        Application::showCreationError(QString::fromUtf8(error.what()));
        return 1;
    }
    return QApplication::exec();
}

} // namespace perchlet
