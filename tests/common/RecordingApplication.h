#pragma once

// An application for tests of the error report: it records the message of
// every exception that reaches the event loop's notify(), which a handler that
// catches at its own boundary never lets happen.

#include "ErrorReport.h"

#include <QApplication>
#include <QStringList>
#include <exception>

namespace perchlet::testing {

class RecordingApplication : public QApplication
{
public:
    using QApplication::QApplication;

    bool notify(QObject *receiver, QEvent *event) override
    {
        try {
            return QApplication::notify(receiver, event);
        } catch (...) {
            escaped << exceptionMessage(std::current_exception());
            return false;
        }
    }

    // The running test program's application.
    static RecordingApplication &instance()
    {
        return *static_cast<RecordingApplication *>(QCoreApplication::instance());
    }

    QStringList escaped;
};

} // namespace perchlet::testing
