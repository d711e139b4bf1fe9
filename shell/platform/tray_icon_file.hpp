// The image file behind a tray icon. The indicator hands icons to the desktop by file name, so
// each icon is written as a PNG into a private directory (mode 0700, made with mkdtemp under
// XDG_RUNTIME_DIR when that is set, else under the temporary directory); the file and the
// directory are deleted when this goes. Every icon gets a new name, since desktop hosts cache
// icons by name.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

#include "shell/core/result.hpp"

namespace shell {

class TrayIconFile {
 public:
  // Makes the private directory; `prefix` starts its name.
  static Result<TrayIconFile> create(const std::string& prefix);

  TrayIconFile(TrayIconFile&& other) noexcept;
  TrayIconFile& operator=(TrayIconFile&& other) noexcept;
  TrayIconFile(const TrayIconFile&) = delete;
  TrayIconFile& operator=(const TrayIconFile&) = delete;
  ~TrayIconFile();

  // Writes `rgba` (`width` x `height`, four bytes a pixel) as the new icon and returns its path.
  // The previous icon's file stays until forget_previous(), so the indicator never points at a
  // missing file.
  Result<std::filesystem::path> write(std::uint32_t width, std::uint32_t height,
                                      std::span<const std::uint8_t> rgba);
  void forget_previous();

  const std::filesystem::path& directory() const { return directory_; }

 private:
  explicit TrayIconFile(std::filesystem::path directory) : directory_(std::move(directory)) {}
  void remove_all();

  std::filesystem::path directory_;
  std::optional<std::filesystem::path> current_;
  std::optional<std::filesystem::path> previous_;
  unsigned written_ = 0;
};

}  // namespace shell
