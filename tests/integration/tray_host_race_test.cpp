// The tray on a loaded machine: the indicator library's own session-bus connection comes after it
// has already heard that the tray host is there, which makes the library drop its registration.
// This program holds back every g_bus_get() answer that the indicator library asks for, which
// makes that order certain, and checks that the tray still reaches the host with a working menu.
#include <dlfcn.h>
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>

#include "shell/platform/tray.hpp"
#include "tests/support/status_notifier.hpp"
#include "tests/support/test_app.hpp"

using namespace testing_support;

namespace {

std::atomic<int> held_back{0};

struct HeldAnswer {
  GAsyncReadyCallback callback;
  gpointer data;
  GObject* source = nullptr;
  GAsyncResult* result = nullptr;
};

bool called_from_indicator_library(void* address) {
  Dl_info info{};
  return dladdr(address, &info) != 0 && info.dli_fname != nullptr &&
         std::strstr(info.dli_fname, "appindicator") != nullptr;
}

gboolean hand_over(gpointer held) {
  auto* answer = static_cast<HeldAnswer*>(held);
  answer->callback(answer->source, answer->result, answer->data);
  if (answer->source != nullptr) g_object_unref(answer->source);
  g_object_unref(answer->result);
  delete answer;
  return G_SOURCE_REMOVE;
}

void hold_back(GObject* source, GAsyncResult* result, gpointer held) {
  auto* answer = static_cast<HeldAnswer*>(held);
  answer->source = source != nullptr ? G_OBJECT(g_object_ref(source)) : nullptr;
  answer->result = G_ASYNC_RESULT(g_object_ref(result));
  // Long after the answer about the tray host has come back.
  g_timeout_add(800, hand_over, answer);
}

}  // namespace

// Takes the place of GIO's g_bus_get() for the whole process: the program's own symbol comes
// before those of the libraries it loads.
extern "C" void g_bus_get(GBusType type, GCancellable* cancellable, GAsyncReadyCallback callback,
                          gpointer data) {
  using Real = void (*)(GBusType, GCancellable*, GAsyncReadyCallback, gpointer);
  static const auto real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "g_bus_get"));
  if (!called_from_indicator_library(__builtin_return_address(0))) {
    real(type, cancellable, callback, data);
    return;
  }
  ++held_back;
  real(type, cancellable, hold_back, new HeldAnswer{callback, data});
}

TEST(Tray, AnIndicatorWhoseConnectionComesLateStillReachesTheHost) {
  StandInWatcher watcher;
  shell::App app = launch_client();
  WebKitWebView* view = webview_of(*app.get_window("main"));

  auto item = watcher.wait_for_item("/main_tray");
  ASSERT_TRUE(item) << "the client's tray did not register";
  EXPECT_GE(held_back.load(), 1) << "the indicator library's connection was not held back";
  EXPECT_EQ(item->path, "/org/ayatana/NotificationItem/main_tray");
  EXPECT_EQ(item_menu(*item).size(), 5u);
  ASSERT_TRUE(wait_for_page(view, "https://zentrope.app/start"));
  ASSERT_TRUE(click_item_menu_entry(*item, "Studio"));
  EXPECT_TRUE(wait_for_page(view, "https://zentrope.app/studio"));

  // A tray made later goes the same way, and registers once.
  auto second =
      shell::TrayBuilder("second").icon(shell::TrayIconImage{1, 1, {0, 0, 0, 255}}).build(app);
  ASSERT_TRUE(second) << second.error().message;
  ASSERT_TRUE(watcher.wait_for_item("/second"));
  int registrations = 0;
  for (const auto& e : watcher.entries()) {
    registrations += e.event == "registered" && e.item.path.ends_with("/second") ? 1 : 0;
  }
  EXPECT_EQ(registrations, 1);

  // Taken down, it leaves the bus at once, although the library still holds it.
  auto second_item = watcher.wait_for_item("/second");
  ASSERT_TRUE(second_item);
  ASSERT_TRUE(item_property(*second_item, "Id"));
  ASSERT_TRUE(shell::remove_tray(app, "second"));
  EXPECT_FALSE(item_property(*second_item, "Id"));
}
