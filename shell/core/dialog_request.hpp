// What a page asks of the dialog service, read from its call with the bridge's argument errors:
// a message dialog, or a file chooser for opening or saving.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/core/command.hpp"
#include "shell/core/result.hpp"

namespace shell {

enum class MessageKind { Info, Warning, Error };

struct MessageRequest {
  std::string message;
  std::optional<std::string> title;
  MessageKind kind = MessageKind::Info;
  std::optional<std::string> ok_label;
};

struct FileFilter {
  std::string name;
  std::vector<std::string> patterns;  // shell globs, case-insensitive for letters
};

struct FileDialogRequest {
  std::optional<std::string> title;
  std::optional<std::string> default_path;
  std::vector<FileFilter> filters;
  bool multiple = false;   // open only
  bool directory = false;  // open only
};

// "message": {message, title?, kind?: "info" | "warning" | "error", okLabel?}.
Result<MessageRequest> read_message_request(const CommandCall& call);
// "open": {options: {title?, defaultPath?, filters?: [{name, extensions}], multiple?, directory?}}.
Result<FileDialogRequest> read_open_request(const CommandCall& call);
// "save": {options: {title?, defaultPath?, filters?}}.
Result<FileDialogRequest> read_save_request(const CommandCall& call);

// The glob for files ending in "." + `extension`, whatever the case of its letters ("png" gives
// "*.[pP][nN][gG]"); "*" stands for every file. Nothing for an extension that is empty or holds
// glob or path characters.
std::optional<std::string> extension_pattern(std::string_view extension);

}  // namespace shell
