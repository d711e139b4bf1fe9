// PLACEHOLDER: replaced by the asset-table work. Keeps the names other code relies on.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace shell {

struct ServedAsset {
  std::vector<std::uint8_t> bytes;
  std::string mime_type;
};

class AssetTable {
 public:
  std::optional<std::vector<std::uint8_t>> lookup(std::string_view) const { return std::nullopt; }
  std::optional<ServedAsset> serve(std::string_view) const { return std::nullopt; }
};

}  // namespace shell
