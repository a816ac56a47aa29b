#pragma once
// Opening a store link ("market://details?id=...", "bazaar://...") on any system. A phone opens
// the store app by the link's own scheme; a desktop usually has no program for it, so the same
// page is opened on the store's web site instead: `webBase` followed by what comes after "://"
// ("market://details?id=x" with "https://store.example/" -> "https://store.example/details?id=x").
// When nothing can open either, the player is told so in one line of a message box.
#include <string>
#include <string_view>

namespace kestrune {

// The web page of a store link: webBase + the link after its "://"; empty when the link has no
// scheme or webBase is empty. A link that is a web page already is its own web page.
std::string storeWebPage(std::string_view link, std::string_view webBase);

// Opens the link, its web page, or says that neither can be opened. True when something opened.
bool openStoreLink(std::string_view link, std::string_view webBase);

// The message shown when nothing can open a store link.
inline constexpr std::string_view kNoStoreOpener = "This computer has no program that can open the store page.";

}  // namespace kestrune
