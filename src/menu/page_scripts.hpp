// Scripts the menu's actions evaluate in the main window's page. The route and the locale code
// are inserted unescaped: they only ever come from the menu's fixed tables.
#pragma once

#include <string>
#include <string_view>

namespace zentrope_desktop_lib::menu {

// Goes to `route` on the page's current origin.
std::string navigation_script(std::string_view route);

inline constexpr std::string_view reload_script = "window.location.reload()";

// Posts to the sign-out endpoint with the page's credentials, then, whatever the outcome, drops
// the cached profile and goes to the log-in page.
inline constexpr std::string_view sign_out_script =
    "fetch('/api/auth/logout',{method:'POST',credentials:'include'}).catch(function(){})"
    ".finally(function(){try{localStorage.removeItem('user_profile_cache')}catch(e){}"
    "window.location.assign('/login')})";

// Moves the current path under the locale prefix of `code` ("en" has none), replacing any
// locale prefix it has. The page may supply its own locale list as __ZENT_LOCALES__.
std::string language_switch_script(std::string_view code);

}  // namespace zentrope_desktop_lib::menu
