/*
 * Answers questions about a caught error by rethrowing it from its exception_ptr and letting the
 * catch clauses sort it by type.
 */
#include "core/error_text.hpp"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <typeinfo>

#include "platform/async/future.hpp"

namespace tamberlo {

std::string errorText(const std::exception_ptr& error) {
  if (!error) return "no error";
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown error";
  }
}

std::string errorTypeName(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    // Through the reference typeid sees the thrown class, not std::exception.
    const char* mangled = typeid(e).name();
    int status = 0;
    // __cxa_demangle allocates its result with malloc, hence std::free as the deleter.
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                     std::free);
    std::string name = status == 0 && demangled ? demangled.get() : mangled;
    // A template name stays whole, because its last "::" may lie inside the arguments:
    // "a::B<c::D>" would shrink to "D>".
    if (name.find('<') == std::string::npos) {
      if (const size_t colon = name.rfind("::"); colon != std::string::npos) name.erase(0, colon + 2);
    }
    return name;
  } catch (...) {
    return "unknown";
  }
}

bool isTimeoutError(const std::exception_ptr& error) {
  if (!error) return false;
  try {
    std::rethrow_exception(error);
  } catch (const TimeoutError&) {
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace tamberlo
