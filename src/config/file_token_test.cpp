#include "config/file_token.h"

#include <gtest/gtest.h>

namespace tarnview::config {
namespace {

const std::string k32 = "AbCdEfGhIjKlMnOpQrStUvWxYz012_-9";
const std::string k26 = "AbCdEfGhIjKlMnOpQrStUvWxYz";

TEST(FileToken, TokenFromFilename) {
  struct Case {
    std::string path, token;
  };
  const Case cases[] = {
      {"Tarnview-Setup-" + k32 + ".exe", k32},
      {"Tarnview-Setup-" + k32 + " (1).exe", k32},
      {"Tarnview-" + k32 + ".exe", k32},
      {"TARNVIEW-SETUP-" + k32 + ".EXE", k32},
      {"tarnview-setup-" + k32, k32},
      {"tArNvIeW-" + k32 + "\xff", k32},
      // After the separator anything but a line break may follow; the separator may be one.
      {"Tarnview-Setup-" + k32 + "\n.exe", k32},
      {"Tarnview-Setup-" + k32 + "\n", k32},
      {"Tarnview-Setup-" + k32 + ".exe\n", ""},
      // The optional "-setup" is tried first; without it the token may begin with "Setup-".
      {"Tarnview-Setup-" + k26 + ".exe", "Setup-" + k26},
      {"Tarnview-setup-" + k26, "setup-" + k26},
      // Folded case: the long s stands for "s", the Kelvin sign for "k" (also in the token).
      {"Tarnview-\u017Fetup-" + k32 + ".exe", k32},
      {"Tarnview-\u212A" + k32.substr(1) + ".exe", "\u212A" + k32.substr(1)},
      {"C:\\Users\\u\\Downloads\\Tarnview-Setup-" + k32 + ".exe", k32},
      {"/home/u/Downloads/Tarnview-Setup-" + k32 + ".exe", k32},
      {"C:Tarnview-Setup-" + k32 + ".exe", k32},
      {"D:\\Tarnview-Setup-" + k32 + ".exe\\..\\setup.exe", ""},
      {"Tarnview-Setup-" + k32.substr(1) + ".exe", ""},
      {"Tarnview-Setup-" + k32 + "X.exe", ""},
      {"Tarnview-" + k32 + "-.exe", ""},
      {"Tarnview-Setup-" + k32 + ".exe\nmore", ""},
      {"Tarnview-Setup-" + k32.substr(0, 31) + "\xe9.exe", ""},
      {"Tarnview_Setup-" + k32 + ".exe", ""},
      {"Tarnview--" + k32 + ".exe", ""},
      {"Tarnview-Setup" + k32 + ".exe", ""},
      {"My Tarnview-Setup-" + k32 + ".exe", ""},
      {"Tarnview-Setup-.exe", ""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(TokenFromFilename(c.path), c.token) << c.path;
}

}  // namespace
}  // namespace tarnview::config
