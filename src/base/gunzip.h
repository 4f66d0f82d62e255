#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tarnview::base {

// Decodes gzip data (RFC 1952, one member or several in a row, deflate per RFC 1951) into at
// most `limit` bytes. Decoding ends at the limit, at the end of the data, or at the first
// fault (a bad header, a corrupt or truncated stream); what was decoded until then is the
// result. The members' checksums are not checked.
std::string gunzip(std::string_view compressed, std::size_t limit);

}  // namespace tarnview::base
