#include "Application.h"

#include "ErrorReport.h"

#include <QMessageBox>
#include <exception>

namespace perchlet {

Application::Application(int &argc, char **argv)
    : QApplication(argc, argv)
{
    // No display name: Qt would add it to every window title, and each window
    // and box carries exactly its own title.
    setApplicationName("Perchlet");
    setQuitOnLastWindowClosed(false);
}

bool Application::notify(QObject *receiver, QEvent *event)
{
    // The last line of defence: handlers catch at their own boundary, so an
    // exception reaching this point has already unwound through Qt's code.
    bool handled = false;
    reportErrors([&] { handled = QApplication::notify(receiver, event); });
    return handled;
}

void Application::ShowException(const QString &message)
{
    perchlet::ShowException(message);
}

void Application::ShowCreationError(const QString &message)
{
    QMessageBox box(QMessageBox::Critical, QStringLiteral("アプリケーションエラー"), message,
                    QMessageBox::Ok);
    box.setObjectName("CreationError");
    box.exec();
}

int RunApplication(const std::function<std::shared_ptr<void>()> &createWindows)
{
    std::shared_ptr<void> windows;
    try {
        windows = createWindows();
    } catch (const std::exception &error) {
        Application::ShowCreationError(QString::fromUtf8(error.what()));
        return 1;
    }
    return QApplication::exec();
}

} // namespace perchlet
