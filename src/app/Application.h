#pragma once

// The application object with the program's default error report: an
// exception that leaves any event handler shows its message in a message box,
// and the event loop goes on.

#include <QApplication>
#include <functional>
#include <memory>

namespace perchlet {

class Application : public QApplication
{
public:
    Application(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;

    // Shows an error message in a message box. While one box is open, a
    // further error (say, from every tick of a failing timer) is not stacked
    // on top of it.
    static void showException(const QString &message);

    // The error box of a failed start-up, titled "アプリケーションエラー".
    static void showCreationError(const QString &message);
};

// Qt's own texts (the buttons and titles of the colour and file choosers and
// of message boxes) in Japanese, as every text of the program is, whatever the
// user's locale. Whether the translation was found.
bool installQtTranslation(QCoreApplication &application);

// Creates the widget and everything it needs; returns the process exit code
// once the widget has closed, or 1 after the error box when creation fails.
int runApplication(const std::function<std::shared_ptr<void>()> &createWindows);

} // namespace perchlet
