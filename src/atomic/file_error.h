#pragma once

// Errors of file and archive work: a message and, where there is one, the
// error that caused it. Shown whole, the messages join with ": " from the
// outermost inwards ("replace /n/a.note: Permission denied (os error 13)");
// a caller that shows only the message shows the outermost one.

#include "records/result.h"

#include <memory>
#include <string>
#include <utility>
#include <variant>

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

// A value or a FileError; works with TRY like tn::Result.
template<typename T>
class [[nodiscard]] FileResult {
public:
    FileResult(T value)
        : m_data(std::in_place_index<0>, std::move(value))
    {
    }
    FileResult(FileError error)
        : m_data(std::in_place_index<1>, std::move(error))
    {
    }

    bool is_ok() const { return m_data.index() == 0; }
    bool is_error() const { return m_data.index() == 1; }
    explicit operator bool() const { return is_ok(); }

    T& value() & { return std::get<0>(m_data); }
    const T& value() const& { return std::get<0>(m_data); }
    T release_value() { return std::get<0>(std::move(m_data)); }
    const FileError& error() const { return std::get<1>(m_data); }
    FileError release_error() { return std::get<1>(std::move(m_data)); }

    T* operator->() { return &value(); }
    T& operator*() & { return value(); }

private:
    std::variant<T, FileError> m_data;
};

template<>
class [[nodiscard]] FileResult<void> {
public:
    FileResult() = default;
    FileResult(FileError error)
        : m_error(std::move(error))
        , m_failed(true)
    {
    }

    bool is_ok() const { return !m_failed; }
    bool is_error() const { return m_failed; }
    explicit operator bool() const { return is_ok(); }
    void release_value() { }
    const FileError& error() const { return m_error; }
    FileError release_error() { return std::move(m_error); }

private:
    FileError m_error { std::string() };
    bool m_failed = false;
};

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
