#include "frontend/CountUpText.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/core/Entity.h"
#include "engine/core/World.h"
#include "engine/ui/Text.h"

namespace kestrune {

void CountUpText::onFrame() {
  auto* text = get<engine::ui::Text>();
  if (!text) return;
  const double now = world().time().realTime();
  if (text->text != shown_) {
    // Game code wrote something new: count it up when it is a number.
    target_ = text->text;
    char* end = nullptr;
    value_ = std::strtod(target_.c_str(), &end);
    counting_ = !target_.empty() && end && *end == '\0' && value_ > 0.0;
    started_ = now + delay;
  }
  if (!counting_) {
    shown_ = text->text;
    return;
  }
  const double t = std::clamp((now - started_) / std::max(0.01, double(seconds)), 0.0, 1.0);
  const double eased = 1.0 - (1.0 - t) * (1.0 - t);  // fast at first, settling on the figure
  text->text = t >= 1.0 ? target_ : std::to_string(static_cast<long long>(std::floor(value_ * eased)));
  if (t >= 1.0) counting_ = false;
  shown_ = text->text;
}

}  // namespace kestrune
