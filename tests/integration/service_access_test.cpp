// Pages outside the service's origins reach none of the dialog, notification, clipboard and
// opener commands, and the page scripts of those services ask for nothing on their behalf.
#include <gtest/gtest.h>

#include "shell/platform/app_core.hpp"
#include "tests/support/page_tools.hpp"
#include "tests/support/test_app.hpp"

using namespace testing_support;

TEST(Online, ForeignOriginsAreRefusedDialogsNotificationsClipboardAndOpener) {
  shell::App app = launch_client();
  WebKitWebView* view = webview_of(*app.get_window("main"));
  const char* commands[] = {
      "plugin:dialog|message",
      "plugin:dialog|open",
      "plugin:dialog|save",
      "plugin:notification|batch",
      "plugin:notification|cancel",
      "plugin:notification|check_permissions",
      "plugin:notification|create_channel",
      "plugin:notification|delete_channel",
      "plugin:notification|get_active",
      "plugin:notification|get_pending",
      "plugin:notification|is_permission_granted",
      "plugin:notification|list_channels",
      "plugin:notification|notify",
      "plugin:notification|permission_state",
      "plugin:notification|register_action_types",
      "plugin:notification|register_listener",
      "plugin:notification|remove_active",
      "plugin:notification|request_permission",
      "plugin:notification|show",
      "plugin:clipboard-manager|read_text",
      "plugin:clipboard-manager|write_text",
      "plugin:opener|open_url",
      "plugin:opener|reveal_item_in_dir",
  };
  for (const char* url : {"https://evil.example/page", "http://zentrope.app/page"}) {
    SCOPED_TRACE(url);
    ASSERT_TRUE(go(view, url));
    for (const char* cmd : commands) {
      EXPECT_EQ(call_from_page(view, cmd, "{message: 'x', url: 'https://zentrope.app/'}"),
                rejected(std::string("Command ") + cmd + " not allowed by ACL"));
    }
    // The web API stays at its first answer, and alert shows nothing.
    EXPECT_EQ(eval_json(view, "Notification.permission"), "default");
    EXPECT_EQ(eval_json(view, "(alert('hi'), 0)"), 0);
    EXPECT_EQ(eval_json(view, "Notification.requestPermission().then(() => 'granted?', e => e)"),
              "Command plugin:notification|request_permission not allowed by ACL");
  }
  spin_for(std::chrono::milliseconds(300));
  GList* all = gtk_window_list_toplevels();
  int shown = 0;
  for (GList* l = all; l != nullptr; l = l->next) {
    // Dialogs only: with no tray host the tray falls back to a legacy tray icon window.
    if (GTK_IS_DIALOG(l->data) && gtk_widget_get_mapped(GTK_WIDGET(l->data))) ++shown;
  }
  g_list_free(all);
  EXPECT_EQ(shown, 0);
}

TEST(Offline, ServicesStartInTheirRegistrationOrder) {
  shell::App app = launch_client();
  std::vector<std::string> names;
  for (const auto& service : app.core()->plugins) names.emplace_back(service->name());
  const std::vector<std::string> expected = {
      "single-instance", "window-state", "dialog",    "notification",   "clipboard-manager",
      "opener",          "deep-link",    "autostart", "global-shortcut"};
  EXPECT_EQ(names, expected);
}
