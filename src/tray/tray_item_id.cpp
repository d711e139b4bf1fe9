/*
 * Converts tray item ids to text and back by searching one table, so the two directions cannot
 * disagree.
 */
#include "src/tray/tray_item_id.hpp"

#include <array>
#include <utility>

namespace zentrope_desktop_lib {

namespace {

// An enumerator without a row here would get an empty text, and its activation would not parse.
constexpr std::array<std::pair<TrayItemId, std::string_view>, 4> kIds{{
    {TrayItemId::Open, "tray-open"},
    {TrayItemId::New, "tray-new"},
    {TrayItemId::Studio, "tray-studio"},
    {TrayItemId::Quit, "tray-quit"},
}};

}  // namespace

std::string_view tray_item_id_text(TrayItemId id) {
  for (const auto& [value, text] : kIds) {
    if (value == id) return text;
  }
  return {};
}

std::optional<TrayItemId> parse_tray_item_id(std::string_view text) {
  for (const auto& [value, id_text] : kIds) {
    if (id_text == text) return value;
  }
  return std::nullopt;
}

}  // namespace zentrope_desktop_lib
