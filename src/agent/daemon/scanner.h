#pragma once

#include "collectors/host/sys_info.h"
#include "rules/evaluate.h"
#include "rules/pack.h"
#include "rules/scan_result.h"

namespace tarnview::agent {

// The two steps of a scan that look at the machine, so that tests can decide what they find.
class Scanner {
 public:
  virtual ~Scanner() = default;
  virtual collectors::SysInfo CollectSysInfo() = 0;
  virtual rules::ScanResult Evaluate(const rules::Pack& pack, const rules::EvalOptions& options,
                                     const collectors::SysInfo& sys) = 0;
};

// This machine's collectors.
class SystemScanner : public Scanner {
 public:
  collectors::SysInfo CollectSysInfo() override;
  rules::ScanResult Evaluate(const rules::Pack& pack, const rules::EvalOptions& options,
                             const collectors::SysInfo& sys) override;
};

}  // namespace tarnview::agent
