#pragma once
// The command-line parser that both executables share (CLI11): every option takes its value as
// `--opt value` or `--opt=value`, --help is generated from the option table, and each error is
// one message that names the option and says what it needs. Header-only, like the options it
// parses, so that the tests reach it without linking the apps.
#include <charconv>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include <CLI/CLI.hpp>

#include "engine/util/Result.h"

namespace kestrune::app {

// The value is a whole number from low to high: "needs a whole number >= 1, not '0'".
template <class T>
CLI::Validator wholeNumber(T low, T high = std::numeric_limits<T>::max()) {
  const std::string range = high == std::numeric_limits<T>::max()
                                ? ">= " + std::to_string(low)
                                : "from " + std::to_string(low) + " to " + std::to_string(high);
  return CLI::Validator(
      [low, high, range](std::string& text) -> std::string {
        T value{};
        const char* end = text.data() + text.size();
        const auto [ptr, ec] = std::from_chars(text.data(), end, value);
        if (text.empty() || ec != std::errc() || ptr != end || value < low || value > high) {
          return "needs a whole number " + range + ", not '" + text + "'";
        }
        return {};
      },
      "");
}

// The value is not empty: "needs a <what>".
inline CLI::Validator notEmpty(const std::string& what) {
  return CLI::Validator([what](std::string& text) { return text.empty() ? "needs " + what : std::string(); }, "");
}

// A parser with the help flag left to the caller's table and unknown arguments kept, so that
// parse() can name the first one.
inline void prepare(CLI::App& app) {
  app.set_help_flag();
  app.allow_extras();
  app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);  // the last one given counts
  app.get_formatter()->column_width(26);
}

// Parses args (without the program name); fails with the message for the one error found. The
// library throws its parse errors: they are caught here and go no further.
inline engine::Result<void> parse(CLI::App& app, const std::vector<std::string_view>& args) {
  std::vector<std::string> reversed(args.rbegin(), args.rend());  // CLI11 takes them last first
  try {
    app.parse(reversed);
  } catch (const CLI::ArgumentMismatch& error) {
    // "--seed: 1 required UINT missing": the option is given without its value.
    const std::string what = error.what();
    return engine::fail(what.substr(0, what.find(':')) + ": needs a value");
  } catch (const CLI::ParseError& error) {
    return engine::fail(error.what());
  }
  if (!app.remaining().empty()) return engine::fail("unknown option '" + app.remaining().front() + "'");
  return {};
}

}  // namespace kestrune::app
