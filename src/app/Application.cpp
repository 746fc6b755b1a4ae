#include "Application.h"

#include <QMessageBox>
#include <exception>

namespace perchlet {

namespace {
bool errorBoxOpen = false;
}

Application::Application(int &argc, char **argv)
    : QApplication(argc, argv)
{
    setApplicationName("Perchlet");
    setApplicationDisplayName("Perchlet");
    setQuitOnLastWindowClosed(false);
}

bool Application::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &error) {
        ShowException(QString::fromUtf8(error.what()));
    } catch (...) {
        ShowException(QStringLiteral("不明なエラーです"));
    }
    return false;
}

void Application::ShowException(const QString &message)
{
    if (errorBoxOpen)
        return;
    errorBoxOpen = true;
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Perchlet"), message, QMessageBox::Ok);
    box.setObjectName("ErrorReport");
    box.exec();
    errorBoxOpen = false;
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
