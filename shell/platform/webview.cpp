#include "shell/platform/webview.hpp"

#include <gio/gio.h>
#include <libsoup/soup.h>

#include "shell/platform/bridge.hpp"

namespace shell {

namespace {

// Serves the built-in pages: the asset table's serving order decides which file answers.
void serve_local(WebKitURISchemeRequest* request, gpointer data) {
  auto* app = static_cast<AppCore*>(data);
  const char* path = webkit_uri_scheme_request_get_path(request);
  auto asset = app->definition.assets.serve(path != nullptr ? path : "");
  if (!asset) {
    GErrorPtr error(g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "asset not found"));
    webkit_uri_scheme_request_finish_error(request, error.get());
    return;
  }
  auto* bytes = new std::vector<std::uint8_t>(std::move(asset->bytes));
  GBytesPtr gbytes(g_bytes_new_with_free_func(
      bytes->data(), bytes->size(),
      [](gpointer p) { delete static_cast<std::vector<std::uint8_t>*>(p); }, bytes));
  auto stream = GObjectPtr<GInputStream>::adopt(g_memory_input_stream_new_from_bytes(gbytes.get()));
  auto response = GObjectPtr<WebKitURISchemeResponse>::adopt(webkit_uri_scheme_response_new(
      stream.get(), static_cast<gint64>(g_bytes_get_size(gbytes.get()))));
  webkit_uri_scheme_response_set_status(response.get(), 200, nullptr);
  webkit_uri_scheme_response_set_content_type(response.get(), asset->mime_type.c_str());
  // No content security policy is configured, so none is sent; the headers only keep the page
  // from being cached as a stale copy across program updates.
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Cache-Control", "no-cache");
  if (app->definition.security.content_security_policy) {
    soup_message_headers_append(headers, "Content-Security-Policy",
                                app->definition.security.content_security_policy->c_str());
  }
  webkit_uri_scheme_response_set_http_headers(response.get(), headers);  // takes ownership
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

// Developer tools are the definition's choice, or the user's, made by starting the client with
// ZENTROPE_DEVTOOLS=1; nothing a page does can turn them on.
bool developer_tools_for(const WindowSpec& spec) {
  const char* asked = g_getenv("ZENTROPE_DEVTOOLS");
  return spec.devtools || (asked != nullptr && std::string_view(asked) == "1");
}

std::string app_dir(const char* base, const std::string& identifier) {
  GCharPtr joined(g_build_filename(base, identifier.c_str(), nullptr));
  return joined.get();
}

}  // namespace

WebKitWebContext* ensure_web_context(const std::shared_ptr<AppCore>& app) {
  if (app->web_context) return app->web_context.get();
  const std::string& id = app->definition.product.identifier;
  std::string data_dir = app_dir(g_get_user_data_dir(), id);
  std::string cache_dir = app_dir(g_get_user_cache_dir(), id);
  auto manager = GObjectPtr<WebKitWebsiteDataManager>::adopt(WEBKIT_WEBSITE_DATA_MANAGER(
      g_object_new(WEBKIT_TYPE_WEBSITE_DATA_MANAGER, "base-data-directory", data_dir.c_str(),
                   "base-cache-directory", cache_dir.c_str(), nullptr)));
  auto context = GObjectPtr<WebKitWebContext>::adopt(
      webkit_web_context_new_with_website_data_manager(manager.get()));
  webkit_web_context_set_cache_model(context.get(), WEBKIT_CACHE_MODEL_WEB_BROWSER);
  // Web content runs in the engine's sandbox (bubblewrap), also when the program runs as root.
  webkit_web_context_set_sandbox_enabled(context.get(), TRUE);

  // The local origin: secure (so pages there are secure contexts), and local, so that remote pages
  // can neither load nor frame it and borrow its trust.
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context.get());
  webkit_security_manager_register_uri_scheme_as_secure(security, kLocalScheme);
  webkit_security_manager_register_uri_scheme_as_local(security, kLocalScheme);
  webkit_web_context_register_uri_scheme(context.get(), kLocalScheme, serve_local, app.get(),
                                         nullptr);
  attach_bridge_to_context(app, context.get());
  // The engine starts its network process on the first request that needs it, which is after the
  // first web process has started, one after the other. Any question to the network process
  // starts it now, alongside.
  webkit_cookie_manager_get_accept_policy(
      webkit_website_data_manager_get_cookie_manager(manager.get()), nullptr, nullptr, nullptr);
  app->web_context = std::move(context);
  return app->web_context.get();
}

std::vector<std::string> page_scripts_for(const AppCore& app) {
  std::vector<std::string> scripts;
  scripts.push_back(bridge_bootstrap_script(app));
  if (app.definition.security.page_api) {
    for (std::string_view s : app.definition.page_api_scripts) scripts.emplace_back(s);
  }
  for (const auto& plugin : app.plugins) {
    for (auto& s : plugin->page_scripts()) scripts.push_back(std::move(s));
  }
  return scripts;
}

Result<WebKitWebView*> create_webview(const std::shared_ptr<AppCore>& app, const WindowSpec& spec) {
  WebKitWebContext* context = ensure_web_context(app);
  auto content = GObjectPtr<WebKitUserContentManager>::adopt(webkit_user_content_manager_new());
  for (const std::string& source : page_scripts_for(*app)) {
    GPtr<WebKitUserScript, webkit_user_script_unref> script(
        webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr));
    webkit_user_content_manager_add_script(content.get(), script.get());
  }
  auto settings = GObjectPtr<WebKitSettings>::adopt(webkit_settings_new());
  webkit_settings_set_enable_javascript(settings.get(), spec.javascript);
  webkit_settings_set_enable_developer_extras(settings.get(), developer_tools_for(spec));
  webkit_settings_set_javascript_can_access_clipboard(settings.get(), FALSE);

  GtkWidget* view =
      GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager",
                              content.get(), "settings", settings.get(), nullptr));
  auto* webview = WEBKIT_WEB_VIEW(view);
  if (spec.background) {
    GdkRGBA rgba{spec.background->r / 255.0, spec.background->g / 255.0, spec.background->b / 255.0,
                 spec.background->a / 255.0};
    webkit_web_view_set_background_color(webview, &rgba);
  }
  attach_bridge_to_webview(app, webview, spec.label);
  return webview;
}

void load_page(const AppCore& app, WebKitWebView* webview, const std::string& url) {
  // A built-in page goes to the web process with the load itself, which spares the first page a
  // round trip through the local origin's scheme handler: the same bytes, the same address and
  // origin, and no headers to lose, since a page served with a content security policy takes the
  // scheme handler's way. Later loads of the page (a reload) are served by the handler.
  const std::string_view local = kLocalOrigin;
  if (url.starts_with(local) && !app.definition.security.content_security_policy) {
    std::string path = url.substr(local.size());
    if (auto asset = app.definition.assets.serve(path); asset && asset->mime_type == "text/html") {
      std::string html(asset->bytes.begin(), asset->bytes.end());
      webkit_web_view_load_html(webview, html.c_str(), url.c_str());
      return;
    }
  }
  webkit_web_view_load_uri(webview, url.c_str());
}

}  // namespace shell
