/*
 * Supplies tarvok::expected and tarvok::unexpected, built on std::variant. An error reaches
 * expected only wrapped in unexpected, whose constructors put it into the variant's second
 * alternative. Any other argument convertible to T builds the first. The void specialization holds
 * std::monostate where a value would be, so a default-constructed result is a success. Asking a
 * result for the alternative it does not hold aborts, through check_value, check_error or, for
 * void, value().
 */
#pragma once

// A small stand-in for std::expected, for compilers whose standard library
// offers <expected> but cannot compile it (clang 14 over libstdc++ 12). It
// has just what the library uses: construction from a value or from an
// unexpected error, has_value, operator bool, *, ->, value() and error().
// Asking for the value of an error (or the error of a value) aborts.

#include <cstdlib>
#include <type_traits>
#include <utility>
#include <variant>

namespace tarvok {

template <typename E>
class unexpected {
public:
    // Explicit, so an error becomes an unexpected only where written as one; G is forwarded, so an
    // rvalue error is moved in.
    template <typename G = E>
    requires std::is_constructible_v<E, G&&>
    constexpr explicit unexpected(G&& error) : error_(std::forward<G>(error)) {}

    constexpr const E& error() const& noexcept { return error_; }
    constexpr E& error() & noexcept { return error_; }
    constexpr E&& error() && noexcept { return std::move(error_); }

private:
    E error_;
};

// Lets unexpected(IoError::from_os(EIO)) deduce E from the argument, taken by value, so references
// and const are dropped.
template <typename E>
unexpected(E) -> unexpected<E>;

template <typename T, typename E>
class expected {
public:
    using value_type = T;
    using error_type = E;

    // Excluded for expected itself and for unexpected<E>, so copies, moves and wrapped errors
    // reach the copy, move and unexpected constructors instead of being taken as a value.
    template <typename U = T>
    requires(std::is_constructible_v<T, U&&> && !std::is_same_v<std::remove_cvref_t<U>, expected> &&
             !std::is_same_v<std::remove_cvref_t<U>, unexpected<E>>) constexpr expected(U&& value)
        : storage_(std::in_place_index<0>, std::forward<U>(value)) {}

    // Converts the unexpected's G to E as alternative 1; in_place_index rather than the type picks
    // the alternative, so this also works when T and E are the same type.
    template <typename G>
    constexpr expected(const unexpected<G>& error) : storage_(std::in_place_index<1>, error.error()) {}
    template <typename G>
    constexpr expected(unexpected<G>&& error) : storage_(std::in_place_index<1>, std::move(error).error()) {}

    [[nodiscard]] constexpr bool has_value() const noexcept { return storage_.index() == 0; }
    constexpr explicit operator bool() const noexcept { return has_value(); }

    constexpr T& value() & { return *check_value(); }
    constexpr const T& value() const& { return *check_value(); }
    constexpr T&& value() && { return std::move(*check_value()); }

    constexpr T& operator*() & { return *check_value(); }
    constexpr const T& operator*() const& { return *check_value(); }
    constexpr T&& operator*() && { return std::move(*check_value()); }
    constexpr T* operator->() { return check_value(); }
    constexpr const T* operator->() const { return check_value(); }

    constexpr E& error() & { return *check_error(); }
    constexpr const E& error() const& { return *check_error(); }
    constexpr E&& error() && { return std::move(*check_error()); }

private:
    constexpr T* check_value() {
        if (!has_value()) std::abort();
        return std::get_if<0>(&storage_);
    }
    constexpr const T* check_value() const {
        if (!has_value()) std::abort();
        return std::get_if<0>(&storage_);
    }
    constexpr E* check_error() {
        if (has_value()) std::abort();
        return std::get_if<1>(&storage_);
    }
    constexpr const E* check_error() const {
        if (has_value()) std::abort();
        return std::get_if<1>(&storage_);
    }

    // Index 0 holds the value and 1 the error; has_value reads only the index.
    std::variant<T, E> storage_;
};

template <typename E>
class expected<void, E> {
public:
    using value_type = void;
    using error_type = E;

    // Default construction builds the monostate, which has_value reads as success.
    constexpr expected() noexcept = default;

    template <typename G>
    constexpr expected(const unexpected<G>& error) : error_(std::in_place_index<1>, error.error()) {}
    template <typename G>
    constexpr expected(unexpected<G>&& error) : error_(std::in_place_index<1>, std::move(error).error()) {}

    [[nodiscard]] constexpr bool has_value() const noexcept { return error_.index() == 0; }
    constexpr explicit operator bool() const noexcept { return has_value(); }

    constexpr void value() const {
        if (!has_value()) std::abort();
    }
    constexpr void operator*() const noexcept {}

    constexpr E& error() & { return *check_error(); }
    constexpr const E& error() const& { return *check_error(); }
    constexpr E&& error() && { return std::move(*check_error()); }

private:
    constexpr E* check_error() {
        if (has_value()) std::abort();
        return std::get_if<1>(&error_);
    }
    constexpr const E* check_error() const {
        if (has_value()) std::abort();
        return std::get_if<1>(&error_);
    }

    std::variant<std::monostate, E> error_;
};

}  // namespace tarvok
