#pragma once

#include <linux/io_uring.h>
#include <sys/stat.h>

#include <cstddef>
#include <vector>

// statx of many names in one directory through io_uring: one system call for a whole batch,
// where fstatat costs one per name. Raw system calls, so the bench needs no liburing.
class BatchedStat {
 public:
  BatchedStat();
  BatchedStat(const BatchedStat&) = delete;
  BatchedStat& operator=(const BatchedStat&) = delete;
  ~BatchedStat();

  // False where the kernel or a seccomp filter refuses io_uring.
  bool available() const { return ringFd_ >= 0; }

  // Stats each NUL-terminated name relative to `dirFd` without following links; returns how
  // many succeeded.
  std::size_t statAll(int dirFd, const std::vector<const char*>& names);

 private:
  std::size_t submitAndReap(int dirFd, const char* const* names, unsigned count);

  int ringFd_ = -1;
  unsigned entries_ = 0;
  void* sqRing_ = nullptr;
  std::size_t sqRingBytes_ = 0;
  void* cqRing_ = nullptr;
  std::size_t cqRingBytes_ = 0;
  io_uring_sqe* sqes_ = nullptr;
  std::size_t sqesBytes_ = 0;
  unsigned* sqTail_ = nullptr;
  unsigned* sqMask_ = nullptr;
  unsigned* sqArray_ = nullptr;
  unsigned* cqHead_ = nullptr;
  unsigned* cqTail_ = nullptr;
  unsigned* cqMask_ = nullptr;
  io_uring_cqe* cqes_ = nullptr;
  std::vector<struct statx> results_;
};
