/*
 * Tries a link by its own scheme first and by its web page second, each only when the system
 * reports that the scheme can be opened, and stops at the first success. The helpers split a link
 * at its first "://", and the scheme they find also decides whether a page has to be derived.
 */
#include "frontend/storeLink.h"

#include <optional>

#include "engine/system/UrlOpener.h"
#include "engine/util/Log.h"
#include "frontend/UIDialogMessage.h"

namespace kestrune {
namespace {

std::string_view schemeOf(std::string_view link) {
  const size_t end = link.find("://");
  return end == std::string_view::npos ? std::string_view() : link.substr(0, end);
}

bool isWebPage(std::string_view link) { return schemeOf(link) == "https" || schemeOf(link) == "http"; }

}  // namespace

std::string storeWebPage(std::string_view link, std::string_view webBase) {
  if (isWebPage(link)) return std::string(link);
  const std::string_view scheme = schemeOf(link);
  if (scheme.empty() || webBase.empty()) return {};
  return std::string(webBase) + std::string(link.substr(scheme.size() + 3));
}

bool openStoreLink(std::string_view link, std::string_view webBase) {
  // Each way that fails is logged; the player hears of it only when neither works.
  const auto opened = [](std::string_view url) {
    const engine::Result<void> result = engine::system::openURL(url);
    if (!result) engine::log::warn("open url: " + result.error());
    return result.ok();
  };
  const std::string_view scheme = schemeOf(link);
  if (!scheme.empty() && engine::system::canOpenScheme(scheme) && opened(link)) return true;
  const std::string page = storeWebPage(link, webBase);
  // A web link is its own page, so the comparison keeps a failed open from being repeated.
  if (!page.empty() && page != link && engine::system::canOpenScheme(schemeOf(page)) && opened(page)) return true;
  engine::log::warn("store link: nothing can open " + std::string(link) + (page.empty() || page == link ? "" : " or " + page));
  UIDialogMessage::Show(std::string(kNoStoreOpener), "ok", std::string("Store"), std::nullopt, nullptr);
  return false;
}

}  // namespace kestrune
