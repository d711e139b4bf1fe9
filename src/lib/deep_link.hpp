// Deep links: "zentrope://p" (or "zentrope://P") followed by a path, navigated to on the service
// origin, and the second-launch handoff that brings them in.
//
// Links arrive three ways (a second launch, the first launch's lone argument, a page's
// "deep-link://new-url" event) and all end in `handle_deep_link`, which reads every one with the
// same URL parser and the same check (`deep_link_route`), so a text has one outcome whichever
// way it came. What differs is only what each way lets through to it: a second launch passes on
// the arguments that begin with "zentrope://" exactly, a first launch only a lone argument whose
// scheme is the application's, an event only a payload that is wholly an array of URL strings.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/app.hpp"

namespace zentrope_desktop_lib {

inline constexpr std::size_t kMaxDeepLinkPath = 2048;

// The path of a `DeepLinkUrl`, or nothing when the text is not one. The path is 1 to 2048
// characters, starts with "/" and holds only ASCII letters, digits and "/-_.~?=&%#+,", so it can
// stand inside a quoted script string unchanged.
std::optional<std::string_view> deep_link_path(std::string_view text);

// The route a link text navigates to: the text as the URL parser reads it (which refuses control
// characters, bytes that are not text, blanks and malformed "%" escapes, and lower-cases the
// scheme), checked as a `DeepLinkUrl`. Nothing when either refuses it.
std::optional<std::string> deep_link_route(std::string_view text);

// "window.location.assign('" + service origin + path + "')".
std::string deep_link_script(std::string_view path);

// Checks the link, brings the main window forward and navigates it. Silent on every failure.
void handle_deep_link(const shell::App& app, std::string_view text);

// The links of a "deep-link://new-url" payload, serialised by the URL parser: a JSON array whose
// every element is a string the parser accepts, with only JSON white space around it. Anything
// else gives nothing at all.
std::optional<std::vector<std::string>> deep_link_event_links(std::string_view payload);

// Listener of "deep-link://new-url": a JSON array of URL strings, handled all or nothing.
void handle_deep_link_event(const shell::App& app, const shell::Event& event);

// The arguments of a second launch that are handed to `handle_deep_link`: those that begin with
// "zentrope://", compared exactly, in order.
std::vector<std::string> second_instance_links(const std::vector<std::string>& argv);

// The running instance's side of a second launch: window forward, then every argument that
// begins with "zentrope://" as a deep link.
void handle_second_instance(const shell::App& app, std::vector<std::string> argv, std::string cwd);

}  // namespace zentrope_desktop_lib
