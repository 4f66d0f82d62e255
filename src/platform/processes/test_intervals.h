#pragma once

#include <chrono>
#include <string>

namespace tarnview::platform {

// `interval`, or a shorter one a test asks for in the environment variable `variable` (whole
// seconds), so that a test of what happens after a long wait need not wait it out. Only a
// test build (one that trusts the repository's rule-signing test key, which a release build
// refuses) reads the variable; a longer, zero or malformed value changes nothing.
std::chrono::seconds testShortenedInterval(const std::string& variable,
                                           std::chrono::seconds interval);

}  // namespace tarnview::platform
