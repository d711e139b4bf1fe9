#include "shell/services/clipboard/clipboard_service.hpp"

#include <gtk/gtk.h>

#include <memory>

#include "shell/core/command_args.hpp"
#include "shell/platform/commands/command_table.hpp"

namespace shell {

namespace {

GtkClipboard* clipboard() {
  return gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
}

void on_text(GtkClipboard*, const char* text, gpointer data) {
  std::unique_ptr<Responder> responder(static_cast<Responder*>(data));
  // No owner, or an owner that offers no text (an image, files): the page reads "".
  responder->resolve(text != nullptr && g_utf8_validate(text, -1, nullptr) ? text : "");
}

// Asks the selection's owner, which may be another program: the answer comes later, and the
// main loop goes on meanwhile.
void read_text(const App&, CommandCall& call) {
  gtk_clipboard_request_text(clipboard(), on_text, new Responder(call.responder));
}

void write_text(const App&, CommandCall& call) {
  auto text = CommandArgs(call, "write_text").string("text");
  if (!text) return reject_command(call, text.error().message);
  if (text.value().size() > static_cast<std::size_t>(G_MAXINT)) {
    return reject_command(
        call, CommandArgs(call, "write_text").invalid_value("text", "too long").message);
  }
  gtk_clipboard_set_text(clipboard(), text.value().data(), static_cast<gint>(text.value().size()));
  // Lets a clipboard manager keep the text after the client exits.
  gtk_clipboard_set_can_store(clipboard(), nullptr, 0);
  resolve_command(call);
}

const CommandTable& clipboard_commands() {
  static const CommandTable table = {
      {"read_text", read_text},
      {"write_text", write_text},
  };
  return table;
}

}  // namespace

bool ClipboardService::handle_command(const App& app, std::string_view command, CommandCall& call) {
  return dispatch_command(clipboard_commands(), app, command, call);
}

}  // namespace shell
