// config.json in the state directory: what the file sets survives being written and read again.
#include "config/config_file.h"
#include "fuzz_expect.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tarnview;
  base::Result<config::Config> decoded = config::decodeConfigFile(fuzz::textOf(data, size));
  if (!decoded) return 0;
  base::Result<std::string> written = config::encodeConfigFile(*decoded);
  if (!written) return 0;  // text that is not UTF-8 cannot be written as JSON
  base::Result<config::Config> reread = config::decodeConfigFile(*written);
  fuzz::expect(reread.has_value(), "a written config.json decodes");
  fuzz::expect(reread->EnrollmentToken == decoded->EnrollmentToken &&
                   reread->Group == decoded->Group && reread->ServerURL == decoded->ServerURL,
               "a written config.json reads back the same");
  return 0;
}
