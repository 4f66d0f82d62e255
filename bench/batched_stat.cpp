/*
 * Stats names in one directory by queueing statx requests on an io_uring and counting the
 * completions that succeeded. The constructor maps the rings shared with the kernel and keeps
 * pointers into them; statAll cuts the names into batches, and submitAndReap sends one batch and
 * drains its completions. Call statAll only when available() is true, since entries_ stays 0
 * without a ring.
 */
#include "batched_stat.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

constexpr unsigned kRingEntries = 64;

void* mapRing(int fd, std::size_t bytes, off_t offset) {
  void* at = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_POPULATE, fd, offset);
  return at == MAP_FAILED ? nullptr : at;
}

template <typename T>
T* at(void* ring, unsigned offset) {
  return reinterpret_cast<T*>(static_cast<char*>(ring) + offset);
}

}  // namespace

BatchedStat::BatchedStat() : results_(kRingEntries) {
  io_uring_params params{};
  const int fd = static_cast<int>(::syscall(__NR_io_uring_setup, kRingEntries, &params));
  if (fd < 0) return;
  sqRingBytes_ = params.sq_off.array + params.sq_entries * sizeof(unsigned);
  cqRingBytes_ = params.cq_off.cqes + params.cq_entries * sizeof(io_uring_cqe);
  sqesBytes_ = params.sq_entries * sizeof(io_uring_sqe);
  sqRing_ = mapRing(fd, sqRingBytes_, IORING_OFF_SQ_RING);
  cqRing_ = mapRing(fd, cqRingBytes_, IORING_OFF_CQ_RING);
  sqes_ = static_cast<io_uring_sqe*>(mapRing(fd, sqesBytes_, IORING_OFF_SQES));
  // ringFd_ is still -1 here, so the descriptor is closed by hand; the destructor unmaps whichever
  // regions did succeed.
  if (sqRing_ == nullptr || cqRing_ == nullptr || sqes_ == nullptr) {
    ::close(fd);
    return;
  }
  ringFd_ = fd;
  entries_ = params.sq_entries;
  sqTail_ = at<unsigned>(sqRing_, params.sq_off.tail);
  sqMask_ = at<unsigned>(sqRing_, params.sq_off.ring_mask);
  sqArray_ = at<unsigned>(sqRing_, params.sq_off.array);
  cqHead_ = at<unsigned>(cqRing_, params.cq_off.head);
  cqTail_ = at<unsigned>(cqRing_, params.cq_off.tail);
  cqMask_ = at<unsigned>(cqRing_, params.cq_off.ring_mask);
  cqes_ = at<io_uring_cqe>(cqRing_, params.cq_off.cqes);
}

BatchedStat::~BatchedStat() {
  if (sqRing_ != nullptr) ::munmap(sqRing_, sqRingBytes_);
  if (cqRing_ != nullptr) ::munmap(cqRing_, cqRingBytes_);
  if (sqes_ != nullptr) ::munmap(sqes_, sqesBytes_);
  if (ringFd_ >= 0) ::close(ringFd_);
}

std::size_t BatchedStat::statAll(int dirFd, const std::vector<const char*>& names) {
  std::size_t succeeded = 0;
  for (std::size_t done = 0; done < names.size();) {
    // With 64 entries, 150 names go out as batches of 64, 64 and 22.
    const auto count = static_cast<unsigned>(std::min<std::size_t>(entries_, names.size() - done));
    succeeded += submitAndReap(dirFd, names.data() + done, count);
    done += count;
  }
  return succeeded;
}

std::size_t BatchedStat::submitAndReap(int dirFd, const char* const* names, unsigned count) {
  unsigned tail = *sqTail_;
  for (unsigned i = 0; i < count; ++i, ++tail) {
    // The tail counts on without being reduced, and the mask picks the slot: with 64 entries, tail
    // 70 lands in slot 6.
    const unsigned slot = tail & *sqMask_;
    io_uring_sqe& sqe = sqes_[slot];
    std::memset(&sqe, 0, sizeof sqe);
    sqe.opcode = IORING_OP_STATX;
    sqe.fd = dirFd;
    sqe.addr = reinterpret_cast<std::uintptr_t>(names[i]);
    sqe.len = STATX_TYPE | STATX_SIZE;
    // For statx, off carries the address of the result buffer. Each batch reuses these buffers
    // from index 0.
    sqe.off = reinterpret_cast<std::uintptr_t>(&results_[i]);
    sqe.statx_flags = AT_SYMLINK_NOFOLLOW;
    sqArray_[slot] = slot;
  }
  // The release store makes the filled entries visible to the kernel before the new tail.
  __atomic_store_n(sqTail_, tail, __ATOMIC_RELEASE);
  if (::syscall(__NR_io_uring_enter, ringFd_, count, count, IORING_ENTER_GETEVENTS, nullptr, 0) <
      0) {
    return 0;
  }
  std::size_t succeeded = 0;
  unsigned head = *cqHead_;
  const unsigned cqTail = __atomic_load_n(cqTail_, __ATOMIC_ACQUIRE);
  for (; head != cqTail; ++head) {
    // A negative res is an errno for that one name.
    if (cqes_[head & *cqMask_].res >= 0) ++succeeded;
  }
  // Moving the head hands the completion slots back to the kernel.
  __atomic_store_n(cqHead_, head, __ATOMIC_RELEASE);
  return succeeded;
}
