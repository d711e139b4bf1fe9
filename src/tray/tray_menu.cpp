/*
 * Creates the tray menu's parts through the factory, stopping at the first failure, then moves
 * them into one list for the finished menu. The items' ids come from the table that
 * parse_tray_item_id searches, which is how an activation finds its way back to an action.
 */
#include "src/tray/tray_menu.hpp"

#include <string>
#include <vector>

#include "src/tray/tray_item_id.hpp"

namespace zentrope_desktop_lib {

namespace {

shell::Result<shell::MenuItem> text_item(shell::MenuFactory& factory, TrayItemId id,
                                         const char* text) {
  return factory.create_item(std::string(tray_item_id_text(id)), text, std::nullopt, true);
}

}  // namespace

shell::Result<shell::ContextMenu> build_tray_menu(shell::MenuFactory& factory) {
  // Created in this order, the separator last; shown in the menu's own order.
  auto open = text_item(factory, TrayItemId::Open, "Open Zentrope");
  if (!open) return open.error();
  auto new_project = text_item(factory, TrayItemId::New, "New Project");
  if (!new_project) return new_project.error();
  auto studio = text_item(factory, TrayItemId::Studio, "Studio");
  if (!studio) return studio.error();
  auto quit = text_item(factory, TrayItemId::Quit, "Quit Zentrope");
  if (!quit) return quit.error();
  auto separator = factory.create_standard_item(shell::StandardItem::Separator);
  if (!separator) return separator.error();

  // Every result has been checked by now, so each value() below has something to move out. The
  // separator, created last, goes in fourth, between Studio and Quit.
  std::vector<shell::MenuEntry> entries;
  entries.push_back({std::move(open).value()});
  entries.push_back({std::move(new_project).value()});
  entries.push_back({std::move(studio).value()});
  entries.push_back({std::move(separator).value()});
  entries.push_back({std::move(quit).value()});
  return factory.build_context_menu(std::move(entries));
}

}  // namespace zentrope_desktop_lib
