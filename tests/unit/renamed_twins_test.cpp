// The native twins copied under other file names, as a lab copies a DLL:
// a name of the driver's family with a port number gives that port's texts,
// any other name the built ones. Each copy is loaded with dlopen, with its
// own state (THERMCOM2_SO and LUXCOM1_SO are the build's twins).
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

using Text = const char* (*)();

const char ThermometerDetail[] = ", par Vandrelle, le 25 janvier 2003";
const char LightMeterDetail[] = ", par Vandrelle, le 22 janvier 2003";

class RenamedTwins : public ::testing::Test {
 protected:
  fs::path folder;
  void SetUp() override {
    char name[] = "/tmp/renamed-twins-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    folder = name;
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(folder, ignored);
  }
};

TEST_F(RenamedTwins, TheFileNameChoosesThePortTheTextsName) {
  const std::string td = ThermometerDetail;
  const std::string ld = LightMeterDetail;
  const struct {
    const char* source;
    const char* copy;
    std::string titre;
    std::string detail;
  } cases[] = {
      {THERMCOM2_SO, "thermcom12.so", "Thermom\xE8" "tre TM906 en Com12:", "DLL pour thermom\xE8" "tre TM906 en com12:" + td},
      {THERMCOM2_SO, "THERMCOM255.SO", "Thermom\xE8" "tre TM906 en Com255:", "DLL pour thermom\xE8" "tre TM906 en com255:" + td},
      {THERMCOM2_SO, "thermcom1.so", "Thermom\xE8" "tre TM906 en Com1:", "DLL pour thermom\xE8" "tre TM906 en com1:" + td},
      {LUXCOM1_SO, "LUXCOM9.SO", "luxm\xE8" "tre LX105, com9:", "DLL pour luxm\xE8" "tre  LX105 en com9:" + ld},
      {LUXCOM1_SO, "luxcom12.so", "luxm\xE8" "tre LX105, com12:", "DLL pour luxm\xE8" "tre  LX105 en com12:" + ld},
      // Any other name: the port and texts it was built with.
      {THERMCOM2_SO, "thermcom2 (copy).so", "Thermom\xE8" "tre TM906 en Com2:", "DLL pour thermom\xE8" "tre TM906 en com2:" + td},
      {THERMCOM2_SO, "thermcom012.so", "Thermom\xE8" "tre TM906 en Com2:", "DLL pour thermom\xE8" "tre TM906 en com2:" + td},
      {THERMCOM2_SO, "thermcom256.so", "Thermom\xE8" "tre TM906 en Com2:", "DLL pour thermom\xE8" "tre TM906 en com2:" + td},
      {THERMCOM2_SO, "thermo.so", "Thermom\xE8" "tre TM906 en Com2:", "DLL pour thermom\xE8" "tre TM906 en com2:" + td},
      {THERMCOM2_SO, "luxcom5.so", "Thermom\xE8" "tre TM906 en Com2:", "DLL pour thermom\xE8" "tre TM906 en com2:" + td},
      {LUXCOM1_SO, "thermcom7.so", "luxm\xE8" "tre LX105, com1:", "DLL pour luxm\xE8" "tre  LX105 en com1:" + ld},
  };
  for (const auto& c : cases) {
    const fs::path copy = folder / c.copy;
    fs::copy_file(c.source, copy);
    void* library = dlopen(copy.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << c.copy << ": " << dlerror();
    const auto titre = reinterpret_cast<Text>(dlsym(library, "titre"));
    const auto detail = reinterpret_cast<Text>(dlsym(library, "detail"));
    ASSERT_TRUE(titre != nullptr && detail != nullptr) << c.copy;
    EXPECT_EQ(std::string(titre()), c.titre) << c.copy;
    EXPECT_EQ(std::string(detail()), c.detail) << c.copy;
    dlclose(library);
  }
}

}  // namespace
