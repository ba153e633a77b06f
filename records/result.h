#pragma once

// The one way to fail in the backend: a value or an Error holding the exact
// text the user (or the caller) is shown. Fallible objects are made through
// `static Result<X> X::open(...)`; the command dispatcher is the single place
// that turns an Error into an answer.
//
// Two layers keep a richer error than a text, and both are Results with
// their own error type, so TRY passes them on unchanged inside their layer:
// - File work (src/atomic, src/archive, src/media, the note writers) fails
//   with `atomic::FileError` in an `atomic::FileResult`: a message and the
//   error that caused it ("replace /n/a.note" caused by "Permission denied
//   (os error 13)"). The caller that leaves file work for a Result picks the
//   text the user sees, once, where it leaves:
//     `whole()`: every message, outermost first, joined by ": ". The default:
//       the user learns what failed and why (loads, saves, exports, imports,
//       notebook and state files).
//     `outermost()`: the first message alone, where the answer is a sentence
//       of its own or its cause would only repeat it (storing a medium,
//       writing a recovery file, creating a new note file).
//   `atomic::whole(result)` converts a whole FileResult the first way.
// - Git sync's runner (src/gitsync) fails with a `GitError`: a code the sync
//   panel has its own text for, and a one-line detail. Passes return it
//   inside their outcome; commands turn it into a text at their edge.
// Everything else fails with Error.

#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace tn {

class Error {
public:
    explicit Error(std::string text)
        : m_text(std::move(text))
    {
    }
    const std::string& text() const { return m_text; }

private:
    std::string m_text;
};

// E is the error type; every Result but those of the layers named above
// keeps the default.
template<typename T, typename E = Error>
class [[nodiscard]] Result {
public:
    Result(T value)
        : m_data(std::in_place_index<0>, std::move(value))
    {
    }
    Result(E error)
        : m_data(std::in_place_index<1>, std::move(error))
    {
    }

    // A result of a type that converts to T converts with it.
    template<typename U>
    requires(!std::is_same_v<U, T> && std::is_convertible_v<U, T>) Result(Result<U, E>&& other)
        : m_data(other.is_ok() ? std::variant<T, E>(std::in_place_index<0>, T(other.release_value()))
                               : std::variant<T, E>(std::in_place_index<1>, other.release_error()))
    {
    }

    bool is_ok() const { return m_data.index() == 0; }
    bool is_error() const { return m_data.index() == 1; }
    explicit operator bool() const { return is_ok(); }

    T& value() & { return std::get<0>(m_data); }
    const T& value() const& { return std::get<0>(m_data); }
    T&& value() && { return std::get<0>(std::move(m_data)); }
    T release_value() { return std::get<0>(std::move(m_data)); }

    const E& error() const { return std::get<1>(m_data); }
    E release_error() { return std::get<1>(std::move(m_data)); }

    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }

private:
    std::variant<T, E> m_data;
};

// Result<void>: success carries nothing.
template<typename E>
class [[nodiscard]] Result<void, E> {
public:
    Result() = default;
    Result(E error)
        : m_error(std::move(error))
    {
    }

    bool is_ok() const { return !m_error; }
    bool is_error() const { return m_error.has_value(); }
    explicit operator bool() const { return is_ok(); }

    void value() const { }
    void release_value() { }
    const E& error() const { return m_error.value(); }
    E release_error() { return std::move(m_error.value()); }

private:
    std::optional<E> m_error;
};

using Ok = Result<void>;

} // namespace tn

// TRY(expr): evaluates a Result; on error returns its error from the current
// function, otherwise yields the value. Uses a GNU statement expression, which
// g++ and clang both accept; variadic, so that a lambda with commas in its
// captures can be an argument.
#define TRY(...)                                                                                                       \
    ({                                                                                                                 \
        auto _tn_try_result = (__VA_ARGS__);                                                                           \
        if (_tn_try_result.is_error())                                                                                 \
            return _tn_try_result.release_error();                                                                     \
        _tn_try_result.release_value();                                                                                \
    })
