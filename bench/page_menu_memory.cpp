// Resident memory of the client (its anonymous pages: heap and the like; file-backed and shared
// pages are shown beside, since libraries, fonts and buffers shared with the web process come
// and go with what is drawn) while a hosted page builds menus over and over: rounds of
// create/show/close cycles in one document, then page loads that each build a menu and leave it
// to the navigation to release. Flat numbers after the first round mean nothing is kept.
//
//   page_menu_memory [--rounds N] [--cycles N] [--loads N]
//
// Needs the online test world: the page comes from the HTTPS stand-in for the service.
#include <gtk/gtk.h>
#include <malloc.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "shell/app.hpp"
#include "shell/platform/resource_table.hpp"
#include "tests/support/test_app.hpp"

namespace {

using namespace std::chrono_literals;

constexpr const char* kStartPage = "https://zentrope.app/start";
constexpr const char* kPage = "https://zentrope.app/bench/menus";

// A menu like a page's context menu: a submenu of plain, check, icon and predefined items, with
// handlers, shown as the window's menu bar, then closed.
constexpr const char* kCycle = R"JS(
  const icon = await __SHELL__.image.new(new Uint8Array(16 * 16 * 4).fill(128), 16, 16);
  const menu = await __SHELL__.menu.new({items: [
    {kind: 'Submenu', text: 'Studio', items: [
      {id: 'm6', text: 'Record', accelerator: 'CmdOrCtrl+Shift+K', action: () => {}},
      {kind: 'Check', id: 'loop', text: 'Loop', checked: true, action: () => {}},
      {kind: 'Icon', id: 'export', text: 'Export', icon, action: () => {}},
      {kind: 'Predefined', item: 'Separator'},
      {kind: 'Submenu', text: 'More', items: [{id: 'deep', text: 'Deep'}]},
    ]},
  ]});
  await menu.setAsWindowMenu();
  const studio = (await menu.items())[0];
  await studio.append({id: 'late', text: 'Late'});
  await studio.removeAt(0);
  await studio.close();
  await menu.close();
  await icon.close();
)JS";

long status_kib(const char* field) {
  std::ifstream in("/proc/self/status");
  std::string line;
  std::string prefix = std::string(field) + ":";
  while (std::getline(in, line)) {
    if (line.rfind(prefix, 0) == 0) return std::strtol(line.c_str() + prefix.size(), nullptr, 10);
  }
  return -1;
}

[[noreturn]] void fail(const std::string& why) {
  std::fprintf(stderr, "page_menu_memory: %s\n", why.c_str());
  std::_Exit(1);
}

void report(const char* phase, int round, const shell::App& app, long first_anon) {
  // Freed heap is handed back first, so that what stays is what is held.
  malloc_trim(0);
  long anon = status_kib("RssAnon");
  std::printf(
      "%-6s %4d  RssAnon %7ld KiB  vs first %+6ld KiB  (file %ld, shmem %ld)  open "
      "resources %zu\n",
      phase, round, anon, first_anon < 0 ? 0 : anon - first_anon, status_kib("RssFile"),
      status_kib("RssShmem"), shell::ResourceTable::of(app).registry().open_count());
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = 5, cycles = 1000, loads = 100;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string flag = argv[i];
    int value = std::atoi(argv[i + 1]);
    if (flag == "--rounds") {
      rounds = value;
    } else if (flag == "--cycles") {
      cycles = value;
    } else if (flag == "--loads") {
      loads = value;
    } else {
      fail("usage: page_menu_memory [--rounds N] [--cycles N] [--loads N]");
    }
  }
  if (rounds < 1 || cycles < 1 || loads < 0) fail("rounds and cycles must be positive");

  shell::App app = testing_support::launch_client();
  WebKitWebView* view = testing_support::webview_of(*app.get_window("main"));
  if (!testing_support::wait_for_page(view, kStartPage, 30s)) {
    fail("the client did not reach " + std::string(kStartPage) + " (online test world?)");
  }
  webkit_web_view_load_uri(view, kPage);
  if (!testing_support::wait_for_page(view, kPage)) fail("the page did not load");

  std::printf("%d rounds of %d create/show/close cycles in one document (round 0 warms up)\n",
              rounds, cycles);
  long first = -1;
  for (int round = 0; round <= rounds; ++round) {
    std::string loop = "(async () => { for (let i = 0; i < " + std::to_string(cycles) + "; i++) {" +
                       kCycle + "} return true; })()";
    auto done = testing_support::eval_json(view, loop, 600s);
    if (!done || *done != true) fail("a round of cycles failed");
    if (round == 1) {
      malloc_trim(0);
      first = status_kib("RssAnon");
    }
    report("cycles", round, app, first);
  }

  std::printf("\n%d page loads, each building a menu it leaves to the navigation\n", loads);
  first = -1;
  // Reloads, so that the engine's history does not grow with the loads.
  int finished = 0;
  g_signal_connect(view, "load-changed",
                   G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer data) {
                     if (event == WEBKIT_LOAD_FINISHED) ++*static_cast<int*>(data);
                   }),
                   &finished);
  for (int load = 1; load <= loads; ++load) {
    int before = finished;
    webkit_web_view_reload(view);
    if (!testing_support::spin_until([&] { return finished > before; })) {
      fail("the page did not load again");
    }
    std::string build = "(async () => {" + std::string(kCycle) +
                        " const keep = await __SHELL__.menu.new({items: [{kind: 'Submenu', text: "
                        "'Kept', items: [{text: 'A'}, {kind: 'Check', text: 'B'}]}]});"
                        " await keep.setAsWindowMenu(); return true; })()";
    auto done = testing_support::eval_json(view, build, 60s);
    if (!done || *done != true) fail("building the menu failed");
    if (load == loads / 4) {
      malloc_trim(0);
      first = status_kib("RssAnon");
    }
    if (load % 25 == 0 || load == loads) report("loads", load, app, first);
  }
  std::_Exit(0);
}
