// The head of an HTTP answer as each client hands it over: libcurl one line at a time, every
// status line (an interim response's too) starting the list afresh, as its header callback
// does; WinHTTP the final response's lines as one block. Both give the same headers, split at
// the first colon and trimmed.
#include <algorithm>
#include <vector>

#include "base/unicode/unicode.h"
#include "fuzz_expect.h"
#include "platform/network/http_client.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tarnview;
  const std::string_view head = fuzz::textOf(data, size);

  std::vector<platform::HttpHeader> byLine;
  std::size_t finalResponse = 0;
  for (std::size_t at = 0; at < head.size();) {
    const std::size_t next = std::min(head.find('\n', at), head.size() - 1) + 1;
    const std::string_view line = head.substr(at, next - at);
    if (line.starts_with("HTTP/")) {
      byLine.clear();
      finalResponse = at;
    }
    platform::appendHeaderLines(line, byLine);
    at = next;
  }
  std::vector<platform::HttpHeader> block;
  platform::appendHeaderLines(head.substr(finalResponse), block);

  fuzz::expect(std::ranges::equal(byLine, block,
                                  [](const platform::HttpHeader& a, const platform::HttpHeader& b) {
                                    return a.name == b.name && a.value == b.value;
                                  }),
               "line by line and as one block give the same headers");
  for (const platform::HttpHeader& header : block) {
    fuzz::expect(header.name.find(':') == std::string::npos, "a name ends at the first colon");
    fuzz::expect(
        header.name.find('\n') == std::string::npos && header.value.find('\n') == std::string::npos,
        "a header stays within its line");
    fuzz::expect(base::unicode::trimSpace(header.name) == header.name &&
                     base::unicode::trimSpace(header.value) == header.value,
                 "names and values are trimmed");
  }
  return 0;
}
