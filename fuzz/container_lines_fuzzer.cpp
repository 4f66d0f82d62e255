// The image lines a container client prints: each kept line trimmed, non-empty and new.
#include <algorithm>

#include "base/unicode/unicode.h"
#include "collectors/software/container_images.h"
#include "fuzz_expect.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tarnview;
  std::vector<std::string> images;
  collectors::addNewLines(fuzz::textOf(data, size), images);
  for (auto image = images.begin(); image != images.end(); ++image) {
    fuzz::expect(!image->empty() && base::unicode::trimSpace(*image) == *image,
                 "an image line is trimmed and not empty");
    fuzz::expect(std::find(images.begin(), image, *image) == image, "an image is listed once");
  }
  return 0;
}
