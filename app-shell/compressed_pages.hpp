// The Brotli streams of the page files, generated at build time from the files in this directory.
#pragma once

#include <cstdint>
#include <span>

namespace zentrope_desktop_lib::app_shell {

std::span<const std::uint8_t> index_html_brotli();

}  // namespace zentrope_desktop_lib::app_shell
