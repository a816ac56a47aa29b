/*
 * Turns JSON text into descriptions of animation controllers and copies one of them into a live
 * controller. The whole text is parsed and each description checked before any is applied, so a
 * single bad entry fails them all and a controller receives either a checked description or
 * nothing. Text passed in by a caller is parsed on each call, whereas the embedded file is parsed
 * on first use and its result, good or bad, is shared by all later calls.
 */
#include "content/AnimationClips.h"

#include <map>
#include <optional>
#include <vector>

#include <nlohmann/json.hpp>

#include "content/EmbeddedData.h"
#include "engine/anim/AnimationController.h"

namespace kestrune::content {

namespace {

struct ControllerDescription {
  std::vector<std::pair<std::string, float>> parameters;  // in file order
  std::vector<engine::AnimationState> states;
  std::string defaultState;
};

using Descriptions = std::map<std::string, ControllerDescription, std::less<>>;

// Only the name is required; a state that gives nothing else is a looping one of length 1 without
// root motion. A missing name or a wrong type throws, and readDescriptions catches it.
engine::AnimationState readState(const nlohmann::json& j) {
  engine::AnimationState state;
  state.name = j.at("name").get<std::string>();
  state.length = j.value("length", 1.0f);
  state.loop = j.value("loop", true);
  state.rootSpeed = j.value("rootSpeed", 0.0f);
  state.rootTurnRate = j.value("rootTurnRate", 0.0f);
  state.next = j.value("next", std::string());
  state.blendParameter = j.value("blendParameter", std::string());
  state.metresPerUnit = j.value("metresPerUnit", 0.0f);
  if (j.contains("motions")) {
    for (const nlohmann::json& m : j.at("motions")) {
      state.motions.push_back({m.at("clip").get<std::string>(), m.at("threshold").get<float>(),
                               m.at("length").get<float>()});
    }
  }
  return state;
}

// Checks what the controller itself cannot: names that refer to other entries.
std::optional<std::string> validate(const std::string& name, const ControllerDescription& d) {
  auto hasState = [&](const std::string& s) {
    for (const auto& state : d.states) {
      if (state.name == s) return true;
    }
    return false;
  };
  if (d.states.empty()) return "controller \"" + name + "\" has no states";
  // Without a "defaultState" entry the first state is used, so this fails only for a name the file
  // gives itself.
  if (!hasState(d.defaultState)) return "controller \"" + name + "\": no default state \"" + d.defaultState + "\"";
  for (const auto& state : d.states) {
    if (!state.next.empty() && !hasState(state.next)) {
      return "controller \"" + name + "\": state \"" + state.name + "\" goes on to unknown \"" + state.next + "\"";
    }
    // A blend state is judged by its motions, and its own length is not checked.
    if (state.isBlend()) {
      bool declared = false;
      for (const auto& p : d.parameters) declared = declared || p.first == state.blendParameter;
      if (!declared) {
        return "controller \"" + name + "\": state \"" + state.name + "\" blends by undeclared \"" +
               state.blendParameter + "\"";
      }
      if (state.motions.empty()) return "controller \"" + name + "\": blend state \"" + state.name + "\" has no motions";
      for (const auto& m : state.motions) {
        // The negated comparison turns away zero, negative values and NaN alike.
        if (!(m.length > 0.0f)) return "controller \"" + name + "\": clip \"" + m.clip + "\" has no length";
      }
    } else if (!(state.length > 0.0f)) {
      return "controller \"" + name + "\": state \"" + state.name + "\" has no length";
    }
  }
  return std::nullopt;
}

engine::Result<Descriptions> readDescriptions(std::string_view jsonText) {
  try {
    const nlohmann::json root = nlohmann::json::parse(jsonText);
    Descriptions result;
    for (const auto& [name, j] : root.at("controllers").items()) {
      ControllerDescription d;
      if (j.contains("parameters")) {
        for (const auto& [parameter, value] : j.at("parameters").items()) {
          d.parameters.emplace_back(parameter, value.get<float>());
        }
      }
      for (const nlohmann::json& s : j.at("states")) d.states.push_back(readState(s));
      // The test for emptiness guards front(), which must not be called on an empty vector;
      // validate then reports the missing states.
      d.defaultState = j.value("defaultState", d.states.empty() ? std::string() : d.states.front().name);
      if (auto problem = validate(name, d)) return engine::fail(*problem);
      result.emplace(name, std::move(d));
    }
    return result;
  } catch (const nlohmann::json::exception& e) {
    return engine::fail(std::string("animations: ") + e.what());
  }
}

engine::Result<void> apply(engine::AnimationController& controller, const Descriptions& descriptions,
                           std::string_view name) {
  // Cleared before the lookup, so an unknown name leaves an empty controller and not its former
  // states.
  controller.clear();
  // The map's transparent comparison lets a string_view be looked up without building a string.
  auto it = descriptions.find(name);
  if (it == descriptions.end()) return engine::fail("no animation controller \"" + std::string(name) + "\"");
  const ControllerDescription& d = it->second;
  for (const auto& [parameter, value] : d.parameters) controller.addFloat(parameter, value);
  for (const auto& state : d.states) controller.addState(state);
  controller.setDefaultState(d.defaultState);
  return {};
}

}  // namespace

std::string_view animationControllerName(MoveType movetype) {
  switch (movetype) {
    case MoveType::spider: return "spider";
    case MoveType::trak: return "trak";
    // Named although it only leaves the switch: with no default label, compilers can warn when
    // MoveType gains a value that is not handled.
    case MoveType::robot: break;
  }
  return "robot";  // also for values outside the enumeration
}

engine::Result<void> fillAnimationControllerFromText(engine::AnimationController& controller,
                                                     std::string_view jsonText, std::string_view name) {
  const engine::Result<Descriptions> descriptions = readDescriptions(jsonText);
  if (!descriptions) {
    // apply, which clears first, is not reached on this path, so the controller is emptied here.
    controller.clear();
    return engine::fail(descriptions.error());
  }
  return apply(controller, *descriptions, name);
}

engine::Result<void> fillAnimationController(engine::AnimationController& controller, std::string_view name) {
  // A local static is initialized once, even with several threads calling. A failure is stored as
  // well, so later calls return the same error without parsing or reporting again.
  static const engine::Result<Descriptions> embedded = [] {
    engine::Result<Descriptions> parsed = readDescriptions(embeddedFile("animations.json"));
    if (!parsed) reportEmbeddedProblem("animations.json", parsed.error());
    return parsed;
  }();
  if (!embedded) {
    controller.clear();
    return engine::fail(embedded.error());
  }
  return apply(controller, *embedded, name);
}

// Resolves the move type to a name and shares the embedded descriptions with the overload above.
engine::Result<void> fillAnimationController(engine::AnimationController& controller, MoveType movetype) {
  return fillAnimationController(controller, animationControllerName(movetype));
}

}  // namespace kestrune::content
