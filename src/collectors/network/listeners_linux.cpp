/*
 * Lists listening TCP sockets from the kernel's IPv4 and IPv6 tables under /proc/net. Those tables
 * identify a socket by inode, not by process, so socketOwners searches the processes' open
 * descriptors for the inodes found. CollectListeners then names each owner and leaves
 * de-duplication and sorting to assembleListeners.
 */
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "base/text/decimal.h"
#include "collectors/network/listeners.h"
#include "collectors/network/listening_socket.h"
#include "collectors/network/proc_net_tcp.h"
#include "collectors/process/proc_files_linux.h"
#include "collectors/process/proc_listing_linux.h"
#include "platform/files/directory_listing.h"

namespace tarnview::collectors {
namespace {

// "socket:[4242]" gives 4242.
std::optional<std::uint64_t> socketInode(const std::string& link) {
  const std::optional<std::string> linked = procLinkTarget(link);
  if (!linked) return std::nullopt;
  const std::string& target = *linked;
  // Descriptors of files, pipes and the like have other link texts and are passed over here.
  if (!target.starts_with("socket:[") || !target.ends_with(']')) return std::nullopt;
  // Cuts eight characters in front and the bracket behind: "socket:[4242]" has 13, and 13 - 9
  // leaves the four digits.
  const std::optional<std::int64_t> inode = base::parseDecimal(target.substr(8, target.size() - 9));
  // A negative number would turn into a huge inode in the cast below.
  if (!inode || *inode < 0) return std::nullopt;
  return static_cast<std::uint64_t>(*inode);
}

// The lowest process id holding each of the inodes, as far as we may look into the processes.
std::unordered_map<std::uint64_t, std::int64_t> socketOwners(
    const std::unordered_set<std::uint64_t>& inodes) {
  std::unordered_map<std::uint64_t, std::int64_t> owners;
  for (const std::int64_t pid : listProcessIds()) {
    // A process that exits meanwhile, or one we may not look into, has no listing.
    const std::string fds = procDirectory(pid) + "/fd";
    const base::Result<platform::DirectoryListing> listing = platform::listDirectory(fds);
    if (!listing) continue;
    for (const platform::DirectoryListing::Entry& fd : listing->entries()) {
      const std::optional<std::uint64_t> inode =
          socketInode(fds + "/" + std::string(listing->name(fd)));
      // try_emplace keeps the first holder found when processes share a socket, as after a fork.
      // The lowest id therefore wins only while listProcessIds gives ids in rising order.
      if (inode && inodes.contains(*inode)) owners.try_emplace(*inode, pid);
    }
  }
  return owners;
}

// The name the process inventory gives the process.
std::string shortName(std::int64_t pid) {
  const std::string dir = procDirectory(pid);
  std::string comm = procFileText(dir + "/comm");
  if (comm.ends_with('\n')) comm.pop_back();
  return linuxProcessName(procExecutable(pid), comm, procFileText(dir + "/cmdline"));
}

}  // namespace

std::vector<Listener> CollectListeners() {
  std::vector<KernelListener> kernel = parseProcNetTcp(procFileText("/proc/net/tcp"));
  const std::vector<KernelListener> kernel6 = parseProcNetTcp(procFileText("/proc/net/tcp6"));
  kernel.insert(kernel.end(), kernel6.begin(), kernel6.end());

  std::unordered_set<std::uint64_t> inodes;
  for (const KernelListener& listener : kernel) inodes.insert(listener.inode);
  // Descriptors are read after the tables, so a socket closed in between finds no owner but is
  // still listed.
  const std::unordered_map<std::uint64_t, std::int64_t> owners = socketOwners(inodes);

  ProcessNames names;
  std::vector<ListeningSocket> sockets;
  for (const KernelListener& listener : kernel) {
    const auto owner = owners.find(listener.inode);
    // 0 marks a socket whose owner was not found; names gets no entry for 0, so its listener has
    // an empty name.
    const std::int64_t pid = owner == owners.end() ? 0 : owner->second;
    // Reads a process's files once, however many sockets it holds.
    if (pid != 0 && !names.contains(pid)) names[pid] = shortName(pid);
    const std::string port = std::to_string(listener.port);
    // Owner text and local address form the key for de-duplication, so two ownerless sockets at
    // the same address both carry "0" and become one listener.
    sockets.push_back(
        {std::to_string(pid), listener.address + ":" + port, listener.address, listener.port, pid});
  }
  return assembleListeners(sockets, names);
}

}  // namespace tarnview::collectors
