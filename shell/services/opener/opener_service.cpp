/*
 * Opens URLs in the desktop's handler and shows files in a file manager, for pages and for native
 * callers. A page's URL passes through a scope built from the manifest and the call's grants
 * before a detached program is started with it. Revealing checks the paths, asks the file manager
 * over D-Bus, and falls back to opening the containing folders through the same launcher. No state
 * is kept between calls.
 */
#include "shell/services/opener/opener_service.hpp"

#include <gio/gio.h>
#include <glib.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>

#include "shell/core/command_args.hpp"
#include "shell/platform/commands/command_table.hpp"
#include "shell/platform/gobject_ptr.hpp"
#include "shell/platform/session_bus.hpp"

namespace shell {

namespace service_scripts {
extern const std::string_view opener_links_js;
}

namespace {

Result<void> spawn_detached(const std::string& program, const std::vector<std::string>& args) {
  // The array borrows its pointers from `program` and `args`, which outlive the call. The two
  // extra slots are for the program name and the closing null. No shell is involved, so a URL
  // holding & or ; stays a single argument.
  std::vector<char*> argv;
  argv.reserve(args.size() + 2);
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  GErrorSlot error;
  // Without G_SPAWN_DO_NOT_REAP_CHILD GLib runs the program through an intermediate child, so it
  // is detached from this process and leaves no zombie behind.
  if (!g_spawn_async(nullptr, argv.data(), nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, nullptr,
                     error.out())) {
    return make_error("failed to start " + program + ": " + error.message());
  }
  return {};
}

// gio is a multi-command tool and needs "open" before the URL; the others take the URL alone.
std::vector<std::string> opener_arguments(std::string_view program, std::string_view url) {
  if (program == "gio") return {"open", std::string(url)};
  return {std::string(url)};
}

Result<void> open_with_desktop(std::string_view url, std::optional<std::string> with) {
  if (url.empty()) return make_error("refusing to open an empty URL");
  // A leading dash would make the started program read the URL as an option.
  if (url.front() == '-') return make_error("refusing to open a URL that begins with \"-\"");
  if (with) {
    if (with->empty() || with->front() == '-') {
      return make_error("refusing to open with the program \"" + *with + "\"");
    }
    // A named program is the sole candidate: if it fails to start, the desktop's openers are not
    // tried.
    return spawn_detached(*with, {std::string(url)});
  }
  // Separates two failures: an opener was found but would not start, or none was on PATH. In the
  // second case `tried` lists the names for the message.
  std::optional<Error> last_error;
  std::string tried;
  for (std::string_view program : opener_programs(running_under_wsl())) {
    tried += tried.empty() ? "" : ", ";
    tried += program;
    GCharPtr path(g_find_program_in_path(std::string(program).c_str()));
    if (!path) continue;
    auto spawned = spawn_detached(path.get(), opener_arguments(program, url));
    // Success means the program started. Whether it managed to open the URL is not known here, and
    // no further opener is tried.
    if (spawned) return spawned;
    last_error = spawned.error();
  }
  if (last_error) return *last_error;
  return make_error("no program to open URLs was found on PATH (tried " + tried + ")");
}

// Page-given paths: absolute, without NUL, and there. Returned without "." and ".." segments.
Result<std::vector<std::string>> items_to_reveal(const std::vector<std::string>& paths) {
  if (paths.empty()) return make_error("no item to reveal was given");
  std::vector<std::string> items;
  for (const std::string& path : paths) {
    // The NUL check comes first because c_str() ends at the first NUL, so the later calls would
    // test a shorter path than the one given. One bad path refuses the whole list.
    if (path.find('\0') != std::string::npos || !g_path_is_absolute(path.c_str())) {
      return make_error("cannot reveal \"" + path + "\": not an absolute path");
    }
    // Works on the text alone: "/srv/a/../b.txt" becomes "/srv/b.txt", and symbolic links are not
    // resolved.
    GCharPtr canonical(g_canonicalize_filename(path.c_str(), nullptr));
    if (!g_file_test(canonical.get(), G_FILE_TEST_EXISTS)) {
      return make_error("cannot reveal \"" + path + "\": no such file or folder");
    }
    items.emplace_back(canonical.get());
  }
  return items;
}

std::string file_uri(const std::string& path) {
  GCharPtr uri(g_filename_to_uri(path.c_str(), nullptr, nullptr));
  return uri ? uri.get() : std::string();
}

// Without a file manager on the bus: the opener shows each item's folder.
Result<void> open_folders_of(const std::vector<std::string>& items) {
  // A set, so a folder shared by several items opens once: /a/x, /a/y and /b/z open /a and /b. The
  // first folder that fails ends the loop, leaving those already opened.
  std::set<std::string> folders;
  for (const std::string& item : items) {
    GCharPtr folder(g_path_get_dirname(item.c_str()));
    folders.insert(folder.get());
  }
  for (const std::string& folder : folders) {
    std::string uri = file_uri(folder);
    if (uri.empty()) return make_error("cannot reveal items in \"" + folder + "\"");
    if (auto opened = open_with_desktop(uri, std::nullopt); !opened) return opened;
  }
  return {};
}

bool has_blank_or_control(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) {
    // Without the cast, bytes of UTF-8 text from 0x80 up would be negative where char is signed
    // and would count as control characters.
    auto byte = static_cast<unsigned char>(c);
    return byte <= 0x20 || byte == 0x7f;
  });
}

}  // namespace

// The environment variable settles it when set; otherwise the kernel release is searched, in lower
// case so that spelling does not matter. An unreadable file leaves an empty string and the answer
// is false.
bool running_under_wsl() {
  const char* distro = std::getenv("WSL_DISTRO_NAME");
  if (distro != nullptr && *distro != '\0') return true;
  std::ifstream file("/proc/sys/kernel/osrelease");
  std::string release((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::transform(release.begin(), release.end(), release.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return release.find("microsoft") != std::string::npos;
}

// The order is the order of trial, with wslview ahead of the rest under WSL. The views point at
// string literals, so they stay valid after the return.
std::vector<std::string_view> opener_programs(bool wsl) {
  std::vector<std::string_view> programs;
  if (wsl) programs.emplace_back("wslview");
  for (std::string_view program : {"xdg-open", "gio", "gnome-open", "kde-open"}) {
    programs.push_back(program);
  }
  return programs;
}

Result<std::string> url_for_page(std::string_view url, const UrlScope& scope) {
  if (url.empty()) return make_error("refusing to open an empty URL");
  // JSON quoting escapes control characters, so a refused URL cannot break up the message that
  // names it.
  const std::string quoted = nlohmann::json(std::string(url)).dump();
  if (url.front() == '-') return make_error("refusing to open a URL that begins with \"-\"");
  if (has_blank_or_control(url)) {
    return make_error("refusing to open " + quoted + ": it holds blanks or control characters");
  }
  auto parsed = parse_url(url);
  if (!parsed) return make_error("refusing to open " + quoted + ": not a valid absolute URL");
  if (!scope.allows(parsed.value())) {
    return make_error("refusing to open " + quoted +
                      ": only mailto:, tel:, http: and https: URLs may be opened");
  }
  // The scheme comes from the parser, and everything from the first colon on is the page's own
  // text, so path and query are not re-encoded.
  std::string out = parsed.value().scheme;
  out += url.substr(url.find(':'));
  return out;
}

// Merges the "opener" group's entries with those of each scope the grants refer to. A grant
// without a scope id, or with one the manifest lacks, adds nothing.
Result<UrlScope> opener_scope_for(const AccessManifest& manifest,
                                  const std::vector<CommandGrant>& grants) {
  std::vector<nlohmann::json> allow, deny;
  auto add = [&](const ScopeEntry& entry) {
    allow.insert(allow.end(), entry.allow.begin(), entry.allow.end());
    deny.insert(deny.end(), entry.deny.begin(), entry.deny.end());
  };
  if (auto it = manifest.group_scopes.find("opener"); it != manifest.group_scopes.end()) {
    add(it->second);
  }
  for (const CommandGrant& grant : grants) {
    if (!grant.scope_id) continue;
    if (auto it = manifest.command_scopes.find(*grant.scope_id);
        it != manifest.command_scopes.end()) {
      add(it->second);
    }
  }
  return UrlScope::from_entries(allow, deny);
}

// Applies no URL scope and lets the caller name the program. Page calls take the route through
// open_url_for_page instead.
Result<void> OpenerService::open_url(std::string_view url, std::optional<std::string> with) const {
  return open_with_desktop(url, std::move(with));
}

std::vector<std::string> OpenerService::page_scripts() const {
  return {std::string(service_scripts::opener_links_js)};
}

void OpenerService::reveal_items(std::vector<std::string> paths, Responder responder) const {
  auto items = items_to_reveal(paths);
  if (!items) {
    responder.reject(items.error().message);
    return;
  }
  GVariantBuilder uris;
  g_variant_builder_init(&uris, G_VARIANT_TYPE("as"));
  for (const std::string& item : items.value()) {
    g_variant_builder_add(&uris, "s", file_uri(item).c_str());
  }
  BusCall call{"org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
               "org.freedesktop.FileManager1", "ShowItems",
               GVariantPtr(g_variant_ref_sink(g_variant_new("(ass)", &uris, "")))};
  // Any error reply leads to the fallback, not just a missing file manager. The URIs were built
  // above, so the items can be moved into the callback, which needs them for their folders.
  call_on_session_bus(
      std::move(call), [items = std::move(items).value(), responder](Result<GVariantPtr> reply) {
        if (reply) {
          responder.resolve(nullptr);
          return;
        }
        auto opened = open_folders_of(items);
        opened ? responder.resolve(nullptr) : responder.reject(opened.error().message);
      });
}

namespace {

void open_url_for_page(const App& app, CommandCall& call) {
  CommandArgs args(call, "open_url");
  auto url = args.string("url");
  if (!url) return reject_command(call, url.error().message);
  // A hosted page must never choose the program that runs.
  if (!args.optional_value("with").is_null()) {
    return reject_command(call,
                          "refusing to open with a program the page names: URLs open with the "
                          "desktop's default handler");
  }
  // Built afresh for each call, because it depends on the grants that came with it.
  auto scope = opener_scope_for(app.definition().access, call.grants);
  if (!scope) return reject_command(call, scope.error().message);
  auto checked = url_for_page(url.value(), scope.value());
  if (!checked) return reject_command(call, checked.error().message);
  // What gets opened is the string url_for_page returned, not the page's raw argument.
  answer(call, open_with_desktop(checked.value(), std::nullopt));
}

void reveal_for_page(const App& app, CommandCall& call) {
  auto paths = CommandArgs(call, "reveal_item_in_dir").strings("paths");
  if (!paths) return reject_command(call, paths.error().message);
  app.state<OpenerService>().reveal_items(std::move(paths).value(), call.responder);
}

const CommandTable& opener_commands() {
  static const CommandTable table = {
      {"open_url", open_url_for_page},
      {"reveal_item_in_dir", reveal_for_page},
  };
  return table;
}

}  // namespace

bool OpenerService::handle_command(const App& app, std::string_view command, CommandCall& call) {
  return dispatch_command(opener_commands(), app, command, call);
}

}  // namespace shell
