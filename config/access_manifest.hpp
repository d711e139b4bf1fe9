// The client's access manifest: which shell commands its pages may call.
#pragma once

#include "shell/core/access/access_manifest.hpp"
#include "shell/core/result.hpp"

namespace zentrope_desktop_lib::config {

// Every granted command holds the common grant (the built-in pages and the three service origins,
// in the window "main"), a few of them more than once. Fails only when a pattern does not compile.
shell::Result<shell::AccessManifest> build_access_manifest();

}  // namespace zentrope_desktop_lib::config
