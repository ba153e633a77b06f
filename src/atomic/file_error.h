#pragma once

// Errors of file and archive work: a message and, where there is one, the
// error that caused it. Shown whole, the messages join with ": " from the
// outermost inwards ("replace /n/a.note: Permission denied (os error 13)");
// a caller that shows only the message shows the outermost one.

#include "records/result.h"

#include <memory>
#include <string>
#include <utility>

namespace tn::atomic {

class FileError {
public:
    explicit FileError(std::string message)
        : m_message(std::move(message))
    {
    }
    FileError(std::string message, FileError cause)
        : m_message(std::move(message))
        , m_cause(std::make_shared<FileError>(std::move(cause)))
    {
    }

    // The operating system's text for an errno value.
    static FileError os(int error_number);

    const std::string& message() const { return m_message; }
    const FileError* cause() const { return m_cause.get(); }
    // Every message, outermost first, joined by ": ".
    std::string chain_text() const;

    // As the command surface shows it.
    Error whole() const { return Error(chain_text()); }
    Error outermost() const { return Error(m_message); }

private:
    std::string m_message;
    std::shared_ptr<const FileError> m_cause;
};

// A value or a FileError; TRY passes the FileError on.
template<typename T>
using FileResult = Result<T, FileError>;

// A FileResult as a tn::Result, its error shown whole.
template<typename T>
Result<T> whole(FileResult<T> result)
{
    if (result.is_error())
        return result.error().whole();
    if constexpr (std::is_void_v<T>)
        return {};
    else
        return result.release_value();
}

} // namespace tn::atomic
