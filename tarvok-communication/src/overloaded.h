#pragma once

namespace tarvok {

// A visitor made of several lambdas, one per alternative of a std::variant.
template <typename... Handlers>
struct Overloaded : Handlers... {
    using Handlers::operator()...;
};
template <typename... Handlers>
Overloaded(Handlers...) -> Overloaded<Handlers...>;

}  // namespace tarvok
