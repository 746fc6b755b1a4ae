#pragma once

// The application's error report. Every handler that can fail runs its body
// through reportErrors(): an exception is caught right there, at the handler's
// own boundary, and its message is shown in a message box, so no exception
// ever unwinds through Qt's own frames (Qt is built without exception tables,
// and its cleanups between a throw and the event loop would be skipped).

#include <QString>
#include <exception>
#include <utility>

namespace perchlet {

// Shows an error message in a message box titled "Perchlet". While one box is
// open, a further error (say, from every tick of a failing timer) is not
// stacked on top of it.
void showException(const QString &message);

// The message an exception carries, or a fixed text for one that carries none.
QString exceptionMessage(std::exception_ptr error);

// Runs body; an exception it raises is shown by the error report and goes no
// further. Returns whether body completed.
template <typename Body> bool reportErrors(Body &&body) noexcept
{
    try {
        std::forward<Body>(body)();
        return true;
    } catch (...) {
        showException(exceptionMessage(std::current_exception()));
        return false;
    }
}

} // namespace perchlet
