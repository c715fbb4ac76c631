#pragma once

#include <string_view>

namespace tarvok {

// Where the maker is found on the web and by mail (the maker's name is
// MAKER_NAME of build_info/build_info.h).

// The maker's home page, opened by a click on the logo in the menu bar.
inline constexpr std::string_view HOME_PAGE_URL = "https://www.qor.tech/";
// The same address as the About window shows it, without the final "/".
inline constexpr std::string_view ABOUT_LINK_URL = "https://www.qor.tech";
// The product page of the TARvok on the maker's web site.
inline constexpr std::string_view PRODUCT_PAGE_URL = "https://www.qor.tech/products/tarvok/";
// The maker's contact address, opened in the desktop's mail program.
inline constexpr std::string_view CONTACT_MAILTO_URL = "mailto:support@qor.tech";

}  // namespace tarvok
