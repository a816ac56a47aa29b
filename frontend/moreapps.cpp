#include "frontend/moreapps.h"

#include <string>

#include "engine/system/Application.h"
#include "engine/system/UrlOpener.h"

namespace kestrune {

void moreapps::OnClickMoreApps() { engine::system::openURL(kMakerListing); }

void moreapps::OnClickRate() {
  engine::system::openURL(std::string(kStorePagePrefix) + engine::system::applicationIdentifier());
}

}  // namespace kestrune
