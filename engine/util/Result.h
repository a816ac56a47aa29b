#pragma once
// The one way an operation says it failed: Result<T> holds a value, or a message saying what went
// wrong (data that does not read, a file that cannot be written, a port in use, a reply that is
// not what the server sends). The type is [[nodiscard]], so every caller looks at the outcome;
// a caller that logs and goes on writes so where it makes that decision.
//
//   engine::Result<Image> loadPng(const std::string& path);   // an image, or why there is none
//   engine::Result<void> writePng(const Image&, path);        // done, or why not
//   return engine::fail("cannot read " + path);               // a failure of any Result<T>
//
// What is not a Result:
// - std::optional means "may be absent" and nothing went wrong: a lookup that finds nothing, a
//   ray that hits nothing, a setting left unset. Absence needs no message.
// - A programming error (an id that was never handed out, a call in the wrong state) is not an
//   outcome: it is asserted with a message where it is made (KESTRUNE_ASSERT, engine/util/Assert.h).
// - Exceptions are for the libraries that throw them; they are caught where the library is called
//   and turned into a Result there.
#include <optional>
#include <string>
#include <utility>

namespace engine {

// A failure not yet tied to a value type; converts to a failed Result<T> of any T.
struct Failure {
  std::string message;
};
inline Failure fail(std::string message) { return Failure{std::move(message)}; }

template <class T>
class [[nodiscard]] Result {
 public:
  Result(T value) : value_(std::move(value)) {}
  Result(Failure failure) : error_(std::move(failure.message)) {}
  static Result failure(std::string message) { return Result(Failure{std::move(message)}); }

  bool ok() const { return value_.has_value(); }
  explicit operator bool() const { return ok(); }
  const T& value() const& { return *value_; }
  T& value() & { return *value_; }
  T&& value() && { return std::move(*value_); }
  const T& operator*() const& { return *value_; }
  T& operator*() & { return *value_; }
  const T* operator->() const { return &*value_; }
  T* operator->() { return &*value_; }
  const std::string& error() const { return error_; }  // empty when ok
  // The value, or `fallback` for a caller to whom the failure means "use the default" (say so
  // where it is called: the failure itself is dropped).
  T valueOr(T fallback) const& { return ok() ? *value_ : std::move(fallback); }

 private:
  std::optional<T> value_;
  std::string error_;
};

template <>
class [[nodiscard]] Result<void> {
 public:
  Result() = default;
  Result(Failure failure) : error_(std::move(failure.message)), failed_(true) {}
  static Result failure(std::string message) { return Result(Failure{std::move(message)}); }

  bool ok() const { return !failed_; }
  explicit operator bool() const { return ok(); }
  const std::string& error() const { return error_; }

 private:
  std::string error_;
  bool failed_ = false;
};

}  // namespace engine
