/*
 * Turns a page's call for a message box or a file chooser into a plain request struct, or into the
 * bridge's error for the first bad member. Message arguments are read from the call itself, while
 * open and save first unwrap the "options" object and then share one reader. Extensions in the
 * filters become shell globs on the way. A failed step returns at once, so the caller gets a whole
 * request or none.
 */
#include "shell/core/dialog_request.hpp"

#include "shell/core/command_args.hpp"

namespace shell {

namespace {

// Absent or null passes through as an empty optional. A NUL is refused because an interface taking
// C strings would end the text there, showing "a" for "a\0b".
Result<std::optional<std::string>> optional_text(const CommandArgs& args, std::string_view key) {
  auto value = args.optional_string(key);
  if (!value) return value.error();
  if (value.value() && value.value()->find('\0') != std::string::npos) {
    return args.invalid_value(key, "holds a NUL character");
  }
  return value;
}

// The dialog's options sit in the member "options"; absent or null means none.
Result<CommandCall> options_of(const CommandCall& call, std::string_view command) {
  CommandArgs args(call, command);
  // `optional_value` returns plain JSON and cannot report an error, so a bytes payload is caught
  // first; asking for the required member yields the matching error.
  if (args.is_bytes()) return args.value("options").error();
  nlohmann::json options = args.optional_value("options");
  if (options.is_null()) options = nlohmann::json::object();
  if (!options.is_object()) return args.invalid("options", options, "a map");
  CommandCall nested;
  nested.payload = std::move(options);
  return nested;
}

Result<std::vector<FileFilter>> read_filters(const CommandArgs& args) {
  nlohmann::json filters = args.optional_value("filters");
  std::vector<FileFilter> out;
  if (filters.is_null()) return out;
  if (!filters.is_array()) return args.invalid("filters", filters, "a sequence of filters");
  for (const nlohmann::json& filter : filters) {
    if (!filter.is_object()) return args.invalid("filters", filter, "a map");
    CommandCall nested;
    nested.payload = filter;
    CommandArgs fields(nested, args.command());
    auto name = fields.optional_string("name");
    if (!name) return name.error();
    auto extensions = fields.strings("extensions");
    if (!extensions) return extensions.error();
    FileFilter f;
    f.name = name.value().value_or("");
    for (const std::string& extension : extensions.value()) {
      // One bad extension fails the whole request instead of being skipped.
      auto pattern = extension_pattern(extension);
      if (!pattern) {
        return args.invalid_value("filters", "\"" + extension + "\" is not a file extension");
      }
      f.patterns.push_back(std::move(*pattern));
    }
    // Must come before `front()` below, which is undefined on an empty list. A nameless filter for
    // "png" is then named "*.[pP][nN][gG]".
    if (f.patterns.empty()) return args.invalid_value("filters", "a filter names no extension");
    if (f.name.empty()) f.name = f.patterns.front();
    out.push_back(std::move(f));
  }
  return out;
}

Result<FileDialogRequest> read_file_request(const CommandCall& call, std::string_view command,
                                            bool opening) {
  auto nested = options_of(call, command);
  if (!nested) return nested.error();
  // `CommandArgs` keeps a pointer to the JSON, not a copy, so `nested` must outlive `args`.
  CommandArgs args(nested.value(), command);
  FileDialogRequest request;
  auto title = optional_text(args, "title");
  if (!title) return title.error();
  request.title = std::move(title).value();
  auto path = optional_text(args, "defaultPath");
  if (!path) return path.error();
  request.default_path = std::move(path).value();
  auto filters = read_filters(args);
  if (!filters) return filters.error();
  request.filters = std::move(filters).value();
  // A save call never reads these two members: both flags stay false, and a wrong type there
  // raises no error.
  if (opening) {
    auto multiple = args.optional_boolean("multiple");
    if (!multiple) return multiple.error();
    request.multiple = multiple.value().value_or(false);
    auto directory = args.optional_boolean("directory");
    if (!directory) return directory.error();
    request.directory = directory.value().value_or(false);
  }
  return request;
}

bool is_letter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

}  // namespace

std::optional<std::string> extension_pattern(std::string_view extension) {
  if (extension == "*") return std::string("*");
  // Only one leading dot is dropped: ".tar.gz" and "tar.gz" both give "*.[tT][aA][rR].[gG][zZ]",
  // while "." alone becomes empty and is refused.
  if (!extension.empty() && extension.front() == '.') extension.remove_prefix(1);
  if (extension.empty()) return std::nullopt;
  std::string pattern = "*.";
  for (char c : extension) {
    switch (c) {
      case '*':
      case '?':
      case '[':
      case ']':
      case '\\':
      case '/':
      case '\0':
        return std::nullopt;
      default:
        break;
    }
    if (is_letter(c)) {
      // Setting bit 0x20 lowers an ASCII letter: 'P' (0x50) becomes 'p' (0x70). This holds for
      // letters only, so the test above has to come first.
      const char lower = static_cast<char>(c | 0x20);
      const char upper = static_cast<char>(lower - 'a' + 'A');
      pattern += {'[', lower, upper, ']'};
    } else {
      pattern.push_back(c);
    }
  }
  return pattern;
}

Result<MessageRequest> read_message_request(const CommandCall& call) {
  CommandArgs args(call, "message");
  MessageRequest request;
  auto message = args.string("message");
  if (!message) return message.error();
  request.message = std::move(message).value();
  auto title = optional_text(args, "title");
  if (!title) return title.error();
  request.title = std::move(title).value();
  auto ok_label = optional_text(args, "okLabel");
  if (!ok_label) return ok_label.error();
  request.ok_label = std::move(ok_label).value();
  auto kind = args.optional_string("kind");
  if (!kind) return kind.error();
  if (kind.value()) {
    // The match is exact, so "Info" is refused. With no kind given, the struct's default, Info,
    // stays.
    const std::string& k = *kind.value();
    if (k == "info") {
      request.kind = MessageKind::Info;
    } else if (k == "warning") {
      request.kind = MessageKind::Warning;
    } else if (k == "error") {
      request.kind = MessageKind::Error;
    } else {
      return args.invalid_value(
          "kind", "unknown variant `" + k + "`, expected one of `info`, `warning`, `error`");
    }
  }
  return request;
}

Result<FileDialogRequest> read_open_request(const CommandCall& call) {
  return read_file_request(call, "open", true);
}

Result<FileDialogRequest> read_save_request(const CommandCall& call) {
  return read_file_request(call, "save", false);
}

}  // namespace shell
