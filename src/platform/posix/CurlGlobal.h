#pragma once

namespace hvx {

// libcurl's process-wide initialisation, done once before the first easy handle.
void EnsureCurlGlobalInit();

} // namespace hvx
