/*
 * Works out whether the desktop is light or dark from two independent sources. One call sends a
 * request to the settings portal over the session bus and hands the unpacked reply to a callback;
 * the other reads the toolkit's own settings and answers at once. The two share no state, so a
 * caller can use the second when the first yields nothing.
 */
#include "shell/platform/desktop_theme.hpp"

#include <gio/gio.h>
#include <gtk/gtk.h>

#include <string>
#include <string_view>

#include "shell/platform/gobject_ptr.hpp"
#include "shell/platform/session_bus.hpp"

namespace shell {

namespace {

// A portal that is being started on demand answers within this time.
constexpr int kPortalTimeoutMs = 2000;

std::optional<Theme> scheme_of(GVariant* reply) {
  // Older portals wrap the value in one variant more than the interface says.
  GVariantPtr value(g_variant_get_child_value(reply, 0));
  // Each reset stores the inner value, which comes with its own reference, and then drops the
  // wrapper, so any depth of nesting unwinds without a leak.
  while (value && g_variant_is_of_type(value.get(), G_VARIANT_TYPE_VARIANT)) {
    value.reset(g_variant_get_variant(value.get()));
  }
  if (!value || !g_variant_is_of_type(value.get(), G_VARIANT_TYPE_UINT32)) return std::nullopt;
  switch (g_variant_get_uint32(value.get())) {
    case 1:
      return Theme::Dark;
    case 2:
      return Theme::Light;
    default:
      return std::nullopt;  // 0: no preference
  }
}

}  // namespace

void read_desktop_colour_scheme(std::function<void(std::optional<Theme>)> done) {
  BusCall call{"org.freedesktop.portal.Desktop",
               "/org/freedesktop/portal/desktop",
               "org.freedesktop.portal.Settings",
               "Read",
               GVariantPtr(g_variant_ref_sink(
                   g_variant_new("(ss)", "org.freedesktop.appearance", "color-scheme"))),
               "(v)",
               kPortalTimeoutMs};
  call_on_session_bus(std::move(call), [done = std::move(done)](Result<GVariantPtr> reply) {
    done(reply ? scheme_of(reply.value().get()) : std::nullopt);
  });
}

Theme toolkit_theme() {
  gboolean prefer_dark = FALSE;
  char* name = nullptr;
  g_object_get(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", &prefer_dark,
               "gtk-theme-name", &name, nullptr);
  // g_object_get returns a copy of the string, which this handle frees.
  GCharPtr theme_name(name);
  if (prefer_dark) return Theme::Dark;
  if (theme_name) {
    // Lower-casing first makes a name such as "Foo-Dark" match "-dark".
    GCharPtr lower(g_ascii_strdown(theme_name.get(), -1));
    std::string_view text(lower.get());
    if (text.ends_with("-dark") || text.ends_with(":dark")) return Theme::Dark;
  }
  return Theme::Light;
}

}  // namespace shell
