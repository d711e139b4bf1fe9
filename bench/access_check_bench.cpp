// Cost of the bridge's access check per page call, which sits on the path of every call.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "config/access_manifest.hpp"
#include "shell/core/access/command_check.hpp"

namespace {

// Built on the first call, which comes from inside a timed loop, then reused, so later iterations
// pay only for reaching the static.
const shell::AccessManifest& manifest() {
  static const shell::AccessManifest built = [] {
    auto result = zentrope_desktop_lib::config::build_access_manifest();
    // Without a manifest there is nothing to time, so a failed build ends the process.
    if (!result) std::abort();
    return std::move(result).value();
  }();
  return built;
}

void BM_GrantedRemoteCall(benchmark::State& state) {
  // Made before the loop, so that its construction is not timed.
  const shell::CallOrigin origin = shell::CallOrigin::remote("https://zentrope.app/studio?id=7");
  for (auto _ : state) {
    auto check =
        shell::check_command(manifest(), "plugin:notification|notify", "main", "main", origin);
    // Keeps the compiler from dropping a check whose result nothing reads.
    benchmark::DoNotOptimize(check);
  }
}
BENCHMARK(BM_GrantedRemoteCall);

// The largest grant list: twelve grants to scan, three kept.
void BM_GrantedRemoteCallTwelveGrants(benchmark::State& state) {
  const shell::CallOrigin origin = shell::CallOrigin::remote("https://staff.zentrope.app/review");
  for (auto _ : state) {
    auto check = shell::check_command(manifest(), "plugin:dialog|message", "main", "main", origin);
    benchmark::DoNotOptimize(check);
  }
}
BENCHMARK(BM_GrantedRemoteCallTwelveGrants);

// Differs from BM_GrantedRemoteCall only in the origin, so the two timings can be compared
// directly.
void BM_RefusedRemoteCall(benchmark::State& state) {
  const shell::CallOrigin origin = shell::CallOrigin::remote("https://example.com/page");
  for (auto _ : state) {
    auto check =
        shell::check_command(manifest(), "plugin:notification|notify", "main", "main", origin);
    benchmark::DoNotOptimize(check);
  }
}
BENCHMARK(BM_RefusedRemoteCall);

}  // namespace

// Supplies the main that runs the benchmarks registered above.
BENCHMARK_MAIN();
