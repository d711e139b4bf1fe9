#include "shell/services/dialog/dialog_service.hpp"

#include <gtk/gtk.h>

#include <memory>

#include "shell/core/dialog_request.hpp"
#include "shell/platform/app_core.hpp"
#include "shell/platform/commands/command_table.hpp"
#include "shell/platform/gobject_ptr.hpp"

namespace shell {

namespace service_scripts {
extern const std::string_view dialog_alerts_js;
}

namespace {

// The toplevel of the window whose page asked, when it is still there.
GtkWindow* parent_of(const App& app, const CommandCall& call) {
  auto window = app.get_window(call.window_label);
  if (!window || !window->core()->alive) return nullptr;
  return window->core()->window;
}

// --- Message dialogs -----------------------------------------------------------------------------

// The dialog owns this record; it answers the page once, when the user responds or when the
// dialog goes away with its window.
struct MessageDialog {
  Responder responder;
};

void on_message_response(GtkDialog* dialog, int response, gpointer data) {
  static_cast<MessageDialog*>(data)->responder.resolve(response == GTK_RESPONSE_OK);
  gtk_widget_destroy(GTK_WIDGET(dialog));
}

void on_message_destroy(GtkWidget*, gpointer data) {
  std::unique_ptr<MessageDialog> record(static_cast<MessageDialog*>(data));
  record->responder.resolve(false);  // ignored when the user already answered
}

GtkMessageType message_type(MessageKind kind) {
  switch (kind) {
    case MessageKind::Warning:
      return GTK_MESSAGE_WARNING;
    case MessageKind::Error:
      return GTK_MESSAGE_ERROR;
    case MessageKind::Info:
      break;
  }
  return GTK_MESSAGE_INFO;
}

void show_message(const App& app, CommandCall& call) {
  auto request = read_message_request(call);
  if (!request) return reject_command(call, request.error().message);
  const MessageRequest& r = request.value();
  GtkWindow* parent = parent_of(app, call);
  // The text is shown as it is: "%s" keeps it from being read as a format or as markup.
  GtkWidget* dialog = gtk_message_dialog_new(
      parent, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
      message_type(r.kind), GTK_BUTTONS_NONE, "%s", r.message.c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), r.title.value_or(app.definition().product.name).c_str());
  GtkWidget* ok = gtk_dialog_add_button(GTK_DIALOG(dialog), "OK", GTK_RESPONSE_OK);
  if (r.ok_label) gtk_button_set_label(GTK_BUTTON(ok), r.ok_label->c_str());
  gtk_button_set_use_underline(GTK_BUTTON(ok), FALSE);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
  auto* record = new MessageDialog{call.responder};
  g_signal_connect(dialog, "response", G_CALLBACK(on_message_response), record);
  g_signal_connect(dialog, "destroy", G_CALLBACK(on_message_destroy), record);
  gtk_widget_show(dialog);
}

// --- File choosers -------------------------------------------------------------------------------

// One open chooser. It deletes itself once it has answered: on the user's response, or when the
// window it belongs to is destroyed first (the page then gets null, as for a cancel).
struct FileChooser {
  Responder responder;
  GObjectPtr<GtkFileChooserNative> native;
  bool multiple = false;
  SignalConnection responded;
  SignalConnection parent_destroyed;

  void finish(nlohmann::json result) {
    responder.resolve(std::move(result));
    // Nothing may reach this record once it is gone, whichever of the two came first.
    responded.disconnect();
    parent_destroyed.disconnect();
    gtk_native_dialog_destroy(GTK_NATIVE_DIALOG(native.get()));
    delete this;
  }
  void fail(std::string message) {
    responder.reject(std::move(message));
    finish(nullptr);
  }
};

// The chosen paths, or the reason they cannot go to the page (JSON text must be UTF-8).
Result<nlohmann::json> chosen_paths(GtkFileChooser* chooser, bool multiple) {
  nlohmann::json paths = nlohmann::json::array();
  GSList* files = gtk_file_chooser_get_filenames(chooser);
  bool all_text = true;
  for (GSList* l = files; l != nullptr; l = l->next) {
    GCharPtr path(static_cast<char*>(l->data));
    if (!g_utf8_validate(path.get(), -1, nullptr)) {
      all_text = false;
      continue;
    }
    paths.push_back(path.get());
  }
  g_slist_free(files);
  if (!all_text) return make_error("the name of a chosen file is not valid UTF-8");
  if (paths.empty()) return nlohmann::json(nullptr);
  if (multiple) return paths;
  return paths.front();
}

void on_chooser_response(GtkNativeDialog* dialog, int response, gpointer data) {
  auto* chooser = static_cast<FileChooser*>(data);
  if (response != GTK_RESPONSE_ACCEPT) return chooser->finish(nullptr);
  auto paths = chosen_paths(GTK_FILE_CHOOSER(dialog), chooser->multiple);
  if (!paths) return chooser->fail(paths.error().message);
  chooser->finish(std::move(paths).value());
}

void on_parent_destroyed(GtkWidget*, gpointer data) {
  static_cast<FileChooser*>(data)->finish(nullptr);
}

void add_filters(GtkFileChooser* chooser, const std::vector<FileFilter>& filters) {
  for (const FileFilter& f : filters) {
    GtkFileFilter* filter = gtk_file_filter_new();  // floating; the chooser sinks it
    gtk_file_filter_set_name(filter, f.name.c_str());
    for (const std::string& pattern : f.patterns)
      gtk_file_filter_add_pattern(filter, pattern.c_str());
    gtk_file_chooser_add_filter(chooser, filter);
  }
}

// A page-given default path only preselects: a folder to start in, and for saving a file name.
void apply_default_path(GtkFileChooser* chooser, const std::string& path, bool saving) {
  if (g_path_is_absolute(path.c_str())) {
    if (g_file_test(path.c_str(), G_FILE_TEST_IS_DIR)) {
      gtk_file_chooser_set_current_folder(chooser, path.c_str());
      return;
    }
    GCharPtr folder(g_path_get_dirname(path.c_str()));
    if (!saving && g_file_test(path.c_str(), G_FILE_TEST_IS_REGULAR)) {
      gtk_file_chooser_set_filename(chooser, path.c_str());
      return;
    }
    if (g_file_test(folder.get(), G_FILE_TEST_IS_DIR)) {
      gtk_file_chooser_set_current_folder(chooser, folder.get());
    }
  }
  if (saving) {
    GCharPtr name(g_path_get_basename(path.c_str()));
    if (g_strcmp0(name.get(), G_DIR_SEPARATOR_S) != 0 && g_strcmp0(name.get(), ".") != 0) {
      gtk_file_chooser_set_current_name(chooser, name.get());
    }
  }
}

void show_chooser(const App& app, CommandCall& call, const FileDialogRequest& r, bool saving) {
  GtkFileChooserAction action = saving        ? GTK_FILE_CHOOSER_ACTION_SAVE
                                : r.directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER
                                              : GTK_FILE_CHOOSER_ACTION_OPEN;
  const char* fallback_title = saving        ? "Save File"
                               : r.directory ? "Select Folder"
                               : r.multiple  ? "Open Files"
                                             : "Open File";
  GtkWindow* parent = parent_of(app, call);
  auto native = GObjectPtr<GtkFileChooserNative>::adopt(gtk_file_chooser_native_new(
      r.title.value_or(fallback_title).c_str(), parent, action, nullptr, nullptr));
  auto* chooser_widget = GTK_FILE_CHOOSER(native.get());
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(native.get()), TRUE);
  gtk_file_chooser_set_local_only(chooser_widget, TRUE);
  gtk_file_chooser_set_select_multiple(chooser_widget, !saving && r.multiple);
  gtk_file_chooser_set_do_overwrite_confirmation(chooser_widget, saving);
  add_filters(chooser_widget, r.filters);
  if (r.default_path) apply_default_path(chooser_widget, *r.default_path, saving);

  auto* chooser = new FileChooser{call.responder, std::move(native), !saving && r.multiple, {}, {}};
  chooser->responded = SignalConnection(chooser->native.get(),
                                        g_signal_connect(chooser->native.get(), "response",
                                                         G_CALLBACK(on_chooser_response), chooser));
  if (parent != nullptr) {
    chooser->parent_destroyed = SignalConnection(
        parent, g_signal_connect(parent, "destroy", G_CALLBACK(on_parent_destroyed), chooser));
  }
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(chooser->native.get()));
}

void open_files(const App& app, CommandCall& call) {
  auto request = read_open_request(call);
  if (!request) return reject_command(call, request.error().message);
  show_chooser(app, call, request.value(), false);
}

void save_file(const App& app, CommandCall& call) {
  auto request = read_save_request(call);
  if (!request) return reject_command(call, request.error().message);
  show_chooser(app, call, request.value(), true);
}

const CommandTable& dialog_commands() {
  static const CommandTable table = {
      {"message", show_message},
      {"open", open_files},
      {"save", save_file},
  };
  return table;
}

}  // namespace

std::vector<std::string> DialogService::page_scripts() const {
  return {std::string(service_scripts::dialog_alerts_js)};
}

bool DialogService::handle_command(const App& app, std::string_view command, CommandCall& call) {
  return dispatch_command(dialog_commands(), app, command, call);
}

}  // namespace shell
