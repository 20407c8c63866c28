#pragma once
// The library's C boundary: no exception crosses it. Every export clears
// the last error, runs its command, and turns anything raised into the
// export's failure value with the reason kept for QX_LastError.

#include <cstdint>
#include <cstddef>
#include <exception>
#include <stdexcept>
#include <span>
#include <string>

#include "devlink/QXData.h"

namespace orvo::devlink {

// Raised on a null pointer where an export needs one.
class BadArgument : public std::invalid_argument {
 public:
  explicit BadArgument(const std::string& argument)
      : std::invalid_argument("null pointer passed for the " + argument) {}
};

// 254: the export could not complete inside the library (an exchange file
// that could not be written, a bad argument); QX_LastError says why.
inline constexpr std::uint8_t kStatusLibraryError = QX_STATUS_LIBRARY_ERROR;

const std::string& LastError();
void ClearLastError();
void SetLastError(std::string text);

// Runs body() and returns its result; if it raises, keeps the reason as the
// last error and returns onFailure.
template <class Result, class Body>
Result Guarded(Result onFailure, Body&& body) noexcept {
  ClearLastError();
  try {
    return body();
  } catch (const std::exception& e) {
    try { SetLastError(e.what()); } catch (...) {}
  } catch (...) {
    try { SetLastError("unexpected failure inside QXData"); } catch (...) {}
  }
  return onFailure;
}

template <class T>
T& Required(T* pointer, const char* what) {
  if (!pointer) throw BadArgument(what);
  return *pointer;
}

// A caller's buffer of N elements.
template <std::size_t N, class T>
std::span<T, N> RequiredBuffer(T* pointer, const char* what) {
  if (!pointer) throw BadArgument(what);
  return std::span<T, N>(pointer, N);
}

}  // namespace orvo::devlink
