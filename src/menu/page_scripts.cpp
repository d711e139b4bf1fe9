/*
 * Builds page scripts by adding the argument to a fixed start and then closing the quote and the
 * call.
 */
#include "src/menu/page_scripts.hpp"

namespace zentrope_desktop_lib::menu {
namespace {

// At /fr/studio, code "de" drops the segment fr, makes base /studio and target /de/studio; code
// "en" gives /studio. At /fr base is /, so "en" gives / and "de" gives /de.
constexpr std::string_view kLanguageSwitchHead =
    "(function(l){var locales=window.__ZENT_LOCALES__||['en','es','fr','de','ja','zh-tw'];"
    "var segs=window.location.pathname.split('/').filter(Boolean);"
    "if(segs.length&&locales.indexOf(segs[0])!==-1)segs.shift();"
    "var base='/'+segs.join('/');"
    "var target=(l==='en')?base:('/'+l+(base==='/'?'':base));"
    "window.location.assign(target||'/');})('";

}  // namespace

std::string navigation_script(std::string_view route) {
  std::string script = "window.location.assign('";
  script += route;
  script += "')";
  return script;
}

std::string language_switch_script(std::string_view code) {
  std::string script(kLanguageSwitchHead);
  script += code;
  script += "')";
  return script;
}

}  // namespace zentrope_desktop_lib::menu
