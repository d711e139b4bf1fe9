// The setup hook as a whole: the order of its steps as the first launch's deep link sees it, a
// failing application menu, and minimise-to-hide under a real window manager.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "shell/platform/app_core.hpp"
#include "shell/platform/tray.hpp"
#include "shell/services/deep_link/deep_link_service.hpp"
#include "shell/services/global_shortcut/global_shortcut_service.hpp"
#include "src/tray/setup_app.hpp"
#include "tests/support/key_grab_holder.hpp"
#include "tests/support/status_notifier.hpp"
#include "tests/support/test_app.hpp"
#include "tests/support/x_window.hpp"

using namespace testing_support;
using namespace std::chrono_literals;

namespace {

using zentrope_desktop_lib::record_shortcut;

std::size_t host_listeners_for(const shell::App& app, const std::string& event) {
  std::lock_guard lock(app.core()->events_mutex);
  std::size_t n = 0;
  for (const auto& [id, listener] : app.core()->host_listeners) n += listener.event == event;
  return n;
}

// What the set-up had done at the moment the first launch's deep link brought the (hidden) main
// window forward.
struct SetupProgress {
  bool seen = false;
  bool tray = false;
  bool shortcut = false;
  std::size_t deep_link_listeners = 0;
};

class ShowProbe : public shell::Plugin {
 public:
  explicit ShowProbe(std::shared_ptr<SetupProgress> progress) : progress_(std::move(progress)) {}
  std::string_view name() const override { return "test-show-probe"; }
  void window_created(const shell::App& app, const shell::Window& window) override {
    app_ = app.core();
    g_signal_connect(gtk_window_of(window), "show", G_CALLBACK(on_show), this);
  }

 private:
  static void on_show(GtkWidget*, gpointer data) {
    auto* self = static_cast<ShowProbe*>(data);
    shell::App app(self->app_.lock());
    SetupProgress& p = *self->progress_;
    if (p.seen) return;
    p.seen = true;
    p.tray = shell::find_tray(app, "main-tray").has_value();
    p.shortcut = app.state<shell::GlobalShortcutService>().is_registered(record_shortcut());
    p.deep_link_listeners = host_listeners_for(app, shell::kDeepLinkEvent);
  }

  std::shared_ptr<SetupProgress> progress_;
  std::weak_ptr<shell::AppCore> app_;
};

// The real factory, except that making one item of the application menu fails.
class FailingMenuFactory : public shell::MenuFactory {
 public:
  shell::Result<shell::MenuItem> create_item(std::string id, std::string text,
                                             std::optional<std::string_view> accelerator,
                                             bool enabled) override {
    if (id == "m7") return shell::make_error("menu item m7 could not be made");
    return MenuFactory::create_item(std::move(id), std::move(text), accelerator, enabled);
  }
};

shell::App build_with_failing_menu(FailingMenuFactory& factory) {
  return build_client(client_definition(), [&factory](shell::AppBuilder& builder) {
    builder.setup([&factory](const shell::App& app) {
      return zentrope_desktop_lib::setup_app(app, record_shortcut(), factory);
    });
  });
}

}  // namespace

TEST(SetupHook, LaunchDeepLinkIsHandledOnceTheTrayAndTheShortcutAreSetUp) {
  StandInWatcher watcher;
  auto progress = std::make_shared<SetupProgress>();
  // The window starts hidden, so the deep link's bringing it forward is the first "show".
  shell::AppDefinition definition = client_definition();
  for (auto& window : definition.windows) {
    if (window.label == "main") window.visible = false;
  }
  shell::App app = build_client(std::move(definition), [&](shell::AppBuilder& builder) {
    builder.plugin(std::make_shared<ShowProbe>(progress));
  });
  app.state<shell::DeepLinkService>().take_command_line(
      app, {"zentrope-desktop", "zentrope://p/studio"});
  ASSERT_TRUE(shell::launch(app));

  ASSERT_TRUE(progress->seen) << "the deep link did not bring the window forward";
  EXPECT_TRUE(progress->tray);
  EXPECT_TRUE(progress->shortcut);
  EXPECT_EQ(progress->deep_link_listeners, 1u);
  WebKitWebView* view = webview_of(*app.get_window("main"));
  EXPECT_TRUE(wait_for_page(view, "https://zentrope.app/studio")) << current_uri(view);
}

TEST(SetupHook, FailingApplicationMenuLeavesNothingBehind) {
  StandInWatcher watcher;
  FailingMenuFactory factory;
  shell::App app = build_with_failing_menu(factory);
  auto launched = shell::launch(app);
  ASSERT_FALSE(launched);
  EXPECT_EQ(launched.error().message, "menu item m7 could not be made");

  // No listeners: neither menu listener nor the deep-link listener.
  EXPECT_TRUE(app.core()->menu_listeners.empty());
  EXPECT_EQ(host_listeners_for(app, shell::kDeepLinkEvent), 0u);
  // No tray: one made now is the first item the watcher hears of.
  EXPECT_FALSE(shell::find_tray(app, "main-tray"));
  auto probe =
      shell::TrayBuilder("probe-tray").icon(shell::TrayIconImage{1, 1, {0, 0, 0, 255}}).build(app);
  ASSERT_TRUE(probe);
  auto first = watcher.wait_for_item();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->path, "/org/ayatana/NotificationItem/probe_tray");
  // No grab: another client can take Ctrl+Shift+R.
  EXPECT_FALSE(app.state<shell::GlobalShortcutService>().is_registered(record_shortcut()));
  KeyGrabHolder holder;
  EXPECT_EQ(holder.answer(), "ok");

  // No window hook: minimised, the window stays minimised instead of being hidden. The hook
  // would run in the same dispatch that brings the new state to this process.
  GtkWindow* window = gtk_window_of(*app.get_window("main"));
  ASSERT_TRUE(wait_until_managed(window));
  tool_output({"xdotool", "windowminimize", xid_text(window)});
  ASSERT_TRUE(spin_until([&] {
    return (gdk_window_get_state(gtk_widget_get_window(GTK_WIDGET(window))) &
            GDK_WINDOW_STATE_ICONIFIED) != 0;
  }));
  EXPECT_TRUE(gtk_widget_get_visible(GTK_WIDGET(window)));
  EXPECT_TRUE(spin_until([&] { return icccm_state(window) == "Iconic"; }));
}

TEST(SetupHook, FailingApplicationMenuEndsTheProcess) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        FailingMenuFactory factory;
        shell::run_event_loop(build_with_failing_menu(factory),
                              [](const shell::App&, shell::RunEvent) {});
      },
      testing::KilledBySignal(SIGABRT), "Failed to setup app: menu item m7 could not be made");
}

TEST(MinimiseToHide, MinimisingHidesTheWindowAndTheTrayOrADeepLinkBringsItBack) {
  shell::App app = launch_client();
  shell::Window main = *app.get_window("main");
  GtkWindow* window = gtk_window_of(main);
  WebKitWebView* view = webview_of(main);
  ASSERT_TRUE(wait_for_page(view, "https://zentrope.app/start"));
  ASSERT_TRUE(wait_until_managed(window));

  const std::pair<const char*, std::function<void()>> ways_back[] = {
      {"the tray's Open entry", [&] { app.dispatch_menu_event(shell::MenuEvent{"tray-open"}); }},
      {"a deep link",
       [&] {
         (void)app.emit("deep-link://new-url", nlohmann::json::array({"zentrope://p/studio"}));
       }},
  };
  for (const auto& [way, bring_back] : ways_back) {
    SCOPED_TRACE(way);
    tool_output({"xdotool", "windowminimize", xid_text(window)});
    // Hidden: unmapped and withdrawn, not an icon the window manager keeps.
    ASSERT_TRUE(spin_until([&] {
      return !gtk_widget_get_visible(GTK_WIDGET(window)) && map_state(window) == "IsUnMapped" &&
             icccm_state(window).empty();
    })) << map_state(window)
        << " " << icccm_state(window);
    EXPECT_EQ(net_wm_state(window).count("_NET_WM_STATE_HIDDEN"), 0u);

    bring_back();
    EXPECT_TRUE(spin_until([&] {
      return map_state(window) == "IsViewable" && icccm_state(window) == "Normal" &&
             (gdk_window_get_state(gtk_widget_get_window(GTK_WIDGET(window))) &
              GDK_WINDOW_STATE_ICONIFIED) == 0 &&
             wm_active(window);
    }));
  }
  EXPECT_TRUE(wait_for_page(view, "https://zentrope.app/studio"));
}

TEST(MinimiseToHide, ResizingAWindowThatIsNotMinimisedChangesNothing) {
  shell::App app = launch_client();
  shell::Window main = *app.get_window("main");
  GtkWindow* window = gtk_window_of(main);
  ASSERT_TRUE(wait_until_managed(window));

  tool_output({"xdotool", "windowsize", xid_text(window), "1200", "760"});
  // The hook runs in the same dispatch in which the toolkit learns the new size.
  ASSERT_TRUE(spin_until([&] {
    int width = 0, height = 0;
    gtk_window_get_size(window, &width, &height);
    return width == 1200 && height == 760;
  }));
  EXPECT_TRUE(gtk_widget_get_visible(GTK_WIDGET(window)));
  EXPECT_EQ(map_state(window), "IsViewable");
  EXPECT_EQ(icccm_state(window), "Normal");
}
