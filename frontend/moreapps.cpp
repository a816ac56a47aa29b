/*
 * Passes openStoreLink a store address and the web fallback; the rating link is the page prefix
 * plus the application identifier.
 */
#include "frontend/moreapps.h"

#include <string>

#include "engine/system/Application.h"
#include "frontend/storeLink.h"

namespace kestrune {

void moreapps::OnClickMoreApps() { openStoreLink(kMakerListing, storeWebBase); }

void moreapps::OnClickRate() {
  openStoreLink(std::string(kStorePagePrefix) + engine::system::applicationIdentifier(), storeWebBase);
}

}  // namespace kestrune
