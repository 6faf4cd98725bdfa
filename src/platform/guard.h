#pragma once
// The error model: an error raised by a command ends that command, the standard error box
// shows its text, and the program goes on. Qt does not support an exception that unwinds
// through its event delivery, so every handler that a signal, an action, a timer or an event
// calls runs through runguarded, and no exception ever reaches Qt.
#include <concepts>
#include <exception>
#include <utility>

namespace platform {

// Shows the standard error box for the error being handled (inside a catch block).
void reportcurrenterror() noexcept;

// Runs command; an error it raises is shown and ends it here. True when it ran to its end.
template <std::invocable F> bool runguarded(F&& command) noexcept {
  try {
    std::forward<F>(command)();
    return true;
  } catch (...) {
    reportcurrenterror();
  }
  return false;
}

// A slot for Qt's connect: the member handler, run through runguarded. The slot takes exactly
// the handler's parameters, so Qt passes it only those of the signal's arguments.
template <class Obj, class... Args> auto guarded(Obj* object, void (Obj::*handler)(Args...)) {
  return [object, handler](Args... args) {
    runguarded([&] { (object->*handler)(std::forward<Args>(args)...); });
  };
}

// The same for a handler without parameters given as a function object.
template <std::invocable F> auto guarded(F handler) {
  return [handler = std::move(handler)]() mutable { runguarded(handler); };
}

} // namespace platform
