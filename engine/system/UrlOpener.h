#pragma once
// Opening a link with the system's handler (a browser, or the store app for "market://" and
// "bazaar://" links, which are handed over unchanged).
//
// The default launcher starts `xdg-open <url>` with an argument vector, never through a shell,
// so no character of the link can become a command. Tests replace the launcher so that nothing
// is started.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/util/Result.h"

namespace engine::system {

// Starts argv[0] (looked up on PATH) with argv, without waiting for it. True when it started.
using Launcher = std::function<bool(const std::vector<std::string>& argv)>;

// The argument vector that opens `url`: {"xdg-open", url}.
std::vector<std::string> openUrlArguments(std::string_view url);

// Opens `url` with the system. Fails when the link is empty, would be read as an option (starts
// with '-'), or the launcher could not start the opener.
Result<void> openURL(std::string_view url);

// Replaces the launcher used by openURL; an empty function restores the default one.
void setLauncher(Launcher launcher);

// Whether the system has a program for links of `scheme` ("https", "market"): asks
// `xdg-mime query default x-scheme-handler/SCHEME` (at most 2 s) and takes any answer as yes.
// False when xdg-mime is missing. With a replaced launcher and no replaced query, every scheme
// counts as openable: the launcher stands for the whole system.
bool canOpenScheme(std::string_view scheme);

// Replaces the question canOpenScheme asks; an empty function restores the default one.
using SchemeQuery = std::function<bool(std::string_view scheme)>;
void setSchemeQuery(SchemeQuery query);

// The default launcher: posix_spawnp of argv[0]. Reaps earlier children that have exited, so
// repeated clicks leave no zombie processes. Logs and returns false when the program is missing.
bool spawnDetached(const std::vector<std::string>& argv);

}  // namespace engine::system
