#pragma once

#include <string>
#include <vector>

#include "collectors/network/http_prober.h"
#include "collectors/network/listener.h"
#include "rules/pack.h"

namespace tarnview::rules {

// Asks the rule's path of the listening ports the rule names, or in "listening" mode of the
// 60 lowest listening ports above 1023, and reports each port whose answer holds the rule's
// text. At most 8 ports are probed at once; every probe has ended when this returns.
std::vector<std::string> matchHTTP(const std::vector<collectors::Listener>& listeners,
                                   collectors::HTTPProber& prober, const Match& match);

}  // namespace tarnview::rules
