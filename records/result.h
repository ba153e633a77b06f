#pragma once

// The one way to fail in the backend: a value or an Error holding the exact
// text the user (or the caller) is shown. Fallible objects are made through
// `static Result<X> X::open(...)`; the command dispatcher is the single place
// that turns an Error into an answer.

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

template<typename T>
class [[nodiscard]] Result {
public:
    Result(T value)
        : m_data(std::in_place_index<0>, std::move(value))
    {
    }
    Result(Error error)
        : m_data(std::in_place_index<1>, std::move(error))
    {
    }

    // A result of a type that converts to T converts with it.
    template<typename U>
    requires(!std::is_same_v<U, T> && std::is_convertible_v<U, T>) Result(Result<U>&& other)
        : m_data(other.is_ok() ? std::variant<T, Error>(std::in_place_index<0>, T(other.release_value()))
                               : std::variant<T, Error>(std::in_place_index<1>, other.release_error()))
    {
    }

    bool is_ok() const { return m_data.index() == 0; }
    bool is_error() const { return m_data.index() == 1; }
    explicit operator bool() const { return is_ok(); }

    T& value() & { return std::get<0>(m_data); }
    const T& value() const& { return std::get<0>(m_data); }
    T&& value() && { return std::get<0>(std::move(m_data)); }
    T release_value() { return std::get<0>(std::move(m_data)); }

    const Error& error() const { return std::get<1>(m_data); }
    Error release_error() { return std::get<1>(std::move(m_data)); }

    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }

private:
    std::variant<T, Error> m_data;
};

// Result<void>: success carries nothing.
template<>
class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Error error)
        : m_error(std::move(error))
        , m_failed(true)
    {
    }

    bool is_ok() const { return !m_failed; }
    bool is_error() const { return m_failed; }
    explicit operator bool() const { return is_ok(); }

    void value() const { }
    void release_value() { }
    const Error& error() const { return m_error; }
    Error release_error() { return std::move(m_error); }

private:
    Error m_error { std::string() };
    bool m_failed = false;
};

using Ok = Result<void>;

} // namespace tn

// TRY(expr): evaluates a Result; on error returns the Error from the current
// function, otherwise yields the value. Uses a GNU statement expression, which
// g++ and clang both accept.
#define TRY(expression)                                                                                                \
    ({                                                                                                                 \
        auto _tn_try_result = (expression);                                                                            \
        if (_tn_try_result.is_error())                                                                                 \
            return _tn_try_result.release_error();                                                                     \
        _tn_try_result.release_value();                                                                                \
    })
