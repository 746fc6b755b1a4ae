/*
 * Shows exception messages in modal boxes one at a time, with a file-level flag to prevent
 * nesting. exceptionMessage turns any exception_ptr into the text shown.
 */
#include "ErrorReport.h"

#include <QMessageBox>

namespace perchlet {

namespace {
bool errorBoxOpen = false;
}

void showException(const QString &message)
{
    // exec() runs a nested event loop, so an error raised while the box is open arrives here with
    // the flag set and is dropped.
    if (errorBoxOpen)
        return;
    errorBoxOpen = true;
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Perchlet"), message, QMessageBox::Ok);
    box.setObjectName("ErrorReport");
    box.exec();
    errorBoxOpen = false;
}

QString exceptionMessage(std::exception_ptr error)
{
    try {
        std::rethrow_exception(std::move(error));
    } catch (const std::exception &exception) {
        return QString::fromUtf8(exception.what());
    } catch (...) {
        return QStringLiteral("不明なエラーです");
    }
}

} // namespace perchlet
