// Launches that reach the running instance over the session bus while it is still starting,
// before its window exists.
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <malloc.h>

#include <string>
#include <thread>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer runtime's own count of live heap bytes (its header is not always installed).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

#include "shell/platform/gobject_ptr.hpp"
#include "shell/services/single_instance/single_instance_service.hpp"
#include "tests/support/test_app.hpp"

using namespace testing_support;

namespace {

// Heap bytes in use. The sanitizer's allocator holds freed memory in quarantine, so under it the
// allocator itself is asked for what is live.
long long heap_in_use() {
#if defined(__SANITIZE_ADDRESS__)
  return static_cast<long long>(__sanitizer_get_current_allocated_bytes());
#else
  struct mallinfo2 info = mallinfo2();
  return static_cast<long long>(info.uordblks + info.hblkhd);
#endif
}

// Calls ExecuteCallback `count` times as a second launch does, on a connection of its own, each
// call carrying a link and `padding` bytes of other arguments; returns how many calls failed.
int call_execute_callback(int count, std::size_t padding) {
  auto names = shell::single_instance_names("app.zentrope.desktop").value();
  shell::GCharPtr address(g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, nullptr));
  if (!address) return count;
  auto bus = shell::GObjectPtr<GDBusConnection>::adopt(g_dbus_connection_new_for_address_sync(
      address.get(),
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, nullptr));
  if (!bus) return count;
  const std::string filler(padding, 'x');
  int failed = 0;
  for (int i = 0; i < count; ++i) {
    std::string link = "zentrope://p/early-" + std::to_string(i);
    const char* argv[] = {"zentrope-desktop", link.c_str(), filler.c_str(), nullptr};
    shell::GVariantPtr reply(g_dbus_connection_call_sync(
        bus.get(), names.bus_name.c_str(), names.object_path.c_str(),
        shell::SingleInstanceNames::kInterface, shell::SingleInstanceNames::kMethod,
        g_variant_new("(^ass)", argv, "/"), nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr));
    if (!reply) ++failed;
  }
  return failed;
}

}  // namespace

TEST(Online, LaunchesWhileStartingStayBoundedAndTheLastAreHandled) {
  constexpr int kCalls = 10000;
  constexpr std::size_t kPadding = 16 * 1024;
  shell::App app = build_client();
  ASSERT_TRUE(app.state<shell::SingleInstanceService>().owns_name());

  long long before = heap_in_use();
  int failed = -1;
  std::thread caller([&] { failed = call_execute_callback(kCalls, kPadding); });
  caller.join();
  long long grown = heap_in_use() - before;
  EXPECT_EQ(failed, 0);
  // Kept whole, the calls would hold more than 160 MB; the last 32 hold about half a megabyte.
  EXPECT_LT(grown, 16LL << 20) << "heap grew by " << grown << " bytes";

  ASSERT_TRUE(shell::launch(app));
  WebKitWebView* view = webview_of(*app.get_window("main"));
  EXPECT_TRUE(wait_for_page(view, "https://zentrope.app/early-" + std::to_string(kCalls - 1)))
      << current_uri(view);
  // Only the kept launches reached the page.
  for (const nlohmann::json& request : stand_in_requests()) {
    std::string path = request.value("path", "");
    if (request.value("method", "") != "GET" || !path.starts_with("/early-")) continue;
    EXPECT_GE(std::stoi(path.substr(7)), kCalls - 32) << path;
  }
}
