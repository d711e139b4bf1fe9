// An image that a page made, as a resource of its window.
#pragma once

#include <utility>

#include "shell/core/resource_registry.hpp"
#include "shell/core/rgba_image.hpp"

namespace shell {

class ImageResource final : public Resource {
 public:
  explicit ImageResource(RgbaImage image) : image_(std::move(image)) {}
  std::string_view kind() const override { return "Image"; }
  const RgbaImage& image() const { return image_; }

 private:
  RgbaImage image_;
};

}  // namespace shell
