#pragma once
// The outcome of an operation that can fail for reasons outside the program (data that does not
// read, a port in use, a file that cannot be written): a value, or a message saying what went
// wrong. It is [[nodiscard]]: an outcome nobody looks at is a failure nobody hears of.
// Programming errors (an id that was never handed out, a call in the wrong state) are not
// outcomes: they are asserted where they are made.
#include <optional>
#include <string>
#include <utility>

namespace engine {

template <class T>
class [[nodiscard]] Result {
 public:
  Result(T value) : value_(std::move(value)) {}
  static Result failure(std::string message) {
    Result result;
    result.error_ = std::move(message);
    return result;
  }

  bool ok() const { return value_.has_value(); }
  explicit operator bool() const { return ok(); }
  const T& value() const& { return *value_; }
  T&& value() && { return std::move(*value_); }
  const std::string& error() const { return error_; }  // empty when ok

 private:
  Result() = default;
  std::optional<T> value_;
  std::string error_;
};

template <>
class [[nodiscard]] Result<void> {
 public:
  Result() = default;
  static Result failure(std::string message) {
    Result result;
    result.error_ = std::move(message);
    result.failed_ = true;
    return result;
  }

  bool ok() const { return !failed_; }
  explicit operator bool() const { return ok(); }
  const std::string& error() const { return error_; }

 private:
  std::string error_;
  bool failed_ = false;
};

}  // namespace engine
