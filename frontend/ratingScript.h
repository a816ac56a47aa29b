#pragma once
// The one-time rating request: a button that asks the player to rate the game and disappears for
// good once the player follows the request.
#include <string>

#include "engine/core/Component.h"

namespace kestrune {

class ratingScript : public engine::Component {
 public:
  ratingScript();

  std::string marketurl;  // page opened to rate the game; default "bazaar://details?id=" + the app id
  std::string storeWebBase;  // the store's web site, for systems that cannot open marketurl itself

  // Opens the rating request. Bound to the rating button.
  void onClickRating();

  void onCreate() override;

 private:
  // The rating request's answer: 0 ("Rate") opens marketurl and retires the button.
  void ratingresoult(int result);
};

}  // namespace kestrune
