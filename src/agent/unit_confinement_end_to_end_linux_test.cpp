// The real executable under the confinement of the systemd unit it ships, applied as far as a
// test can without systemd: a file system read-only but for the unit's writable paths, private
// /tmp, no new privileges, the unit's capability bounding set and umask, and its limits on
// memory, tasks and CPU where a control group can be made for them. The agent must still
// see another user's home, the executable of a process with more rights than its own, and a
// local API on a loopback port.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "testsupport/agent_sandbox.h"
#include "testsupport/builtin_rule_pack.h"
#include "testsupport/loopback_http_server.h"
#include "testsupport/named_process.h"
#include "testsupport/scan_document.h"
#include "testsupport/source_tree.h"

namespace tarnview {
namespace {

using ::testing::Contains;
using ::testing::HasSubstr;

// Runs in the sandbox's mount namespace: $1 the unit file, $2 the agent, then its arguments.
// Everything is read from the unit before the private /tmp hides what lies below /tmp.
constexpr const char* kConfinementScript = R"sh(
set -e
unit=$1; exe=$2; shift 2
value() { sed -n "s/^$1=//p" "$unit" | tail -n 1; }
[ "$(value ProtectSystem)" = strict ] || { echo "the unit's ProtectSystem is not strict" >&2; exit 90; }
[ "$(value NoNewPrivileges)" = yes ] || { echo "the unit allows new privileges" >&2; exit 90; }
privateTmp=$(value PrivateTmp)
mask=$(value UMask)
caps=$(value CapabilityBoundingSet | tr 'A-Z ' 'a-z\n' | sed -n 's/^cap_/+/p' | paste -sd, -)
memoryMax=$(value MemoryMax); tasksMax=$(value TasksMax); cpuQuota=$(value CPUQuota)
[ -n "$memoryMax" ] && [ -n "$tasksMax" ] && [ -n "$cpuQuota" ] ||
  { echo "the unit sets no MemoryMax, TasksMax or CPUQuota" >&2; exit 90; }
writable=""
for path in $(value ReadWritePaths); do
  path=${path#-}
  [ -d "$path" ] || continue
  mount --bind "$path" "$path"
  writable="$writable $path"
done
for mounted in $(awk '{ print $2 }' /proc/self/mounts | sort -u); do
  case "$mounted" in /proc|/proc/*|/sys|/sys/*|/dev|/dev/*) continue ;; esac
  case " $writable " in *" $mounted "*) continue ;; esac
  mount -o remount,bind,ro "$mounted" 2>/dev/null || true
done
if [ "$privateTmp" = yes ]; then mount -t tmpfs private-tmp /tmp; fi
umask "$mask"
set -- setpriv --no-new-privs --inh-caps=-all --bounding-set=-all,"$caps" -- "$exe" "$@"
# The unit's resource limits: through systemd where it runs the machine, else in cgroup v1
# groups made below this process's own, where the hierarchy lets a test make them.
if [ -d /run/systemd/system ] && systemd-run --scope --quiet true 2>/dev/null; then
  exec systemd-run --scope --quiet -p MemoryMax="$memoryMax" -p TasksMax="$tasksMax" \
    -p CPUQuota="$cpuQuota" -- "$@"
fi
groups=""
for controller in memory pids cpu; do
  own=$(awk -F: -v c="$controller" \
    '{ n = split($2, names, ","); for (i = 1; i <= n; i++) if (names[i] == c) print $3 }' /proc/self/cgroup)
  dir=/sys/fs/cgroup/$controller$own/tarnview-confined-$$
  [ -n "$own" ] && mkdir "$dir" 2>/dev/null || continue
  case $controller in
    memory) numfmt --from=iec "$memoryMax" > "$dir/memory.limit_in_bytes" ;;
    pids) echo "$tasksMax" > "$dir/pids.max" ;;
    cpu) echo 100000 > "$dir/cpu.cfs_period_us"; echo $(( ${cpuQuota%\%} * 1000 )) > "$dir/cpu.cfs_quota_us" ;;
  esac
  echo $$ > "$dir/cgroup.procs"
  groups="$groups $dir"
done
status=0
"$@" || status=$?
for dir in $groups; do echo $$ > "${dir%/*}/cgroup.procs"; done
for dir in $groups; do rmdir "$dir"; done
exit $status
)sh";

std::string unitFile() { return testsupport::sourcePath("packaging/linux/tarnview.service"); }

TEST(UnitConfinementEndToEnd, TheAgentStillSeesEveryHomeProcessAndListener) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root, as the service has it";
  const char* exe = std::getenv("TARNVIEW_EXE");
  if (exe == nullptr) GTEST_SKIP() << "TARNVIEW_EXE is not set; CTest sets it";
  testsupport::AgentSandbox sandbox;
  // Outside the private /tmp, which would hide a build below /tmp, as the unit runs it from /opt.
  sandbox.bind(exe, "/opt/tarnview-confined");
  sandbox.setProgram(
      {"/bin/sh", "-c", kConfinementScript, "sh", unitFile(), "/opt/tarnview-confined"});

  // A home only its owner may enter, holding a model cache.
  const std::filesystem::path home = std::filesystem::path(sandbox.homeDir()) / "alice";
  const std::filesystem::path models = home / ".cache/huggingface/hub/models--org--model/blobs";
  std::filesystem::create_directories(models);
  std::ofstream(models / "weights").close();
  std::filesystem::resize_file(models / "weights", 300 << 20);
  for (const auto& entry : std::filesystem::recursive_directory_iterator(home)) {
    ASSERT_EQ(::lchown(entry.path().c_str(), 4242, 4242), 0);
  }
  ASSERT_EQ(::chown(home.c_str(), 4242, 4242), 0);
  std::filesystem::permissions(home, std::filesystem::perms::owner_all);

  // A process with every capability, which only CAP_SYS_PTRACE lets a weaker root read.
  const std::string dir = sandbox.scratch("running");
  std::filesystem::create_directory(dir);
  auto llama = testsupport::NamedProcess::start(dir, "llama-server", {"--port", "0"});
  ASSERT_TRUE(llama) << llama.error().text();
  // A local API served by this test process, which has every capability too.
  auto server = testsupport::startModelsApi();
  ASSERT_TRUE(server.has_value()) << server.error().text();
  sandbox.installPack(testsupport::builtinRulePack(
      "test-confined-1", {"llamacpp.process", "hf.cache", "openai_compat.http"}));

  const nlohmann::json document = testsupport::scanInSandbox(
      sandbox, "tarnview 0.4.5: rule pack test-confined-1 (cache), 3 rules, fast scan\n");
  const auto detections = testsupport::detectionsOf(document);
  ASSERT_EQ(detections.size(), 3u) << document.dump();
  EXPECT_THAT(detections.at("hf.cache").evidence,
              Contains(HasSubstr("/home/alice/.cache/huggingface/hub")));
  EXPECT_THAT(detections.at("llamacpp.process").evidence,
              Contains(HasSubstr(": " + llama->executable() + " (argument \"--port\")")));
  EXPECT_THAT(detections.at("openai_compat.http").evidence,
              Contains(HasSubstr("127.0.0.1:" + std::to_string((*server)->port()))));
}

}  // namespace
}  // namespace tarnview
