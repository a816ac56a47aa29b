#pragma once
// Two store links: the maker's listing and the game's own page. Where the store's own scheme
// cannot be opened (a desktop), the same page opens on the store's web site under storeWebBase.
#include <string>

#include "engine/core/Component.h"

namespace kestrune {

class moreapps : public engine::Component {
 public:
  static constexpr const char* kMakerListing = "market://search?q=pub:Lumbrisk";
  static constexpr const char* kStorePagePrefix = "market://details?id=";

  std::string storeWebBase;  // the store's web site; empty: no web page instead

  void OnClickMoreApps();  // bound to a button
  void OnClickRate();      // bound to a button; the app id is read at the moment of the click
};

}  // namespace kestrune
