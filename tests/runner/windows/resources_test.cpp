// The host program's resources, read back from the built tamberlo.exe.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/runner/windows/host_test_support.hpp"

namespace tamberlo::windows {
namespace {

std::wstring ProgramPath() { return testing::BuildFolder() + L"\\tamberlo.exe"; }

// Maps the program as data, so that its resources can be read without running it. Each test loads
// it anew and frees it at the end.
class ProgramResourcesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    program_ =
        LoadLibraryExW(ProgramPath().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(program_, nullptr);
  }
  void TearDown() override { FreeLibrary(program_); }

  // A resource that is not found gives an empty string, which the callers' size and text checks
  // then report.
  std::string Resource(const wchar_t* type, int id) const {
    const HRSRC found = FindResourceW(program_, MAKEINTRESOURCEW(id), type);
    if (!found) return {};
    const auto* data = static_cast<const char*>(LockResource(LoadResource(program_, found)));
    // The bytes are copied because the locked pointer is valid only while the module stays loaded.
    return std::string(data, SizeofResource(program_, found));
  }

  HMODULE program_ = nullptr;
};

#pragma pack(push, 2)
// One image record of an icon group, 14 bytes long: four BYTEs, two WORDs, a DWORD and a WORD.
// Without the two-byte packing it would be padded to 16, and every record after the first would be
// read from the wrong offset.
struct IconGroupEntry {
  BYTE width;
  BYTE height;
  BYTE colourCount;
  BYTE reserved;
  WORD planes;
  WORD bitCount;
  DWORD bytes;
  WORD id;
};
#pragma pack(pop)

TEST_F(ProgramResourcesTest, IconGroup101HoldsTenImages) {
  const std::string group = Resource(RT_GROUP_ICON, 101);
  ASSERT_GE(group.size(), 6u);
  // Three WORDs open the group and the count is the third, so it lies at offset 4 and the records
  // begin at 6. Ten images make 6 + 10 * 14 = 146 bytes.
  const WORD count = *reinterpret_cast<const WORD*>(group.data() + 4);
  ASSERT_EQ(count, 10);
  ASSERT_EQ(group.size(), 6 + count * sizeof(IconGroupEntry));
  std::vector<std::pair<int, int>> images;  // size, bits per pixel
  for (WORD i = 0; i < count; ++i) {
    const auto* entry = reinterpret_cast<const IconGroupEntry*>(group.data() + 6 + i * sizeof(IconGroupEntry));
    // A BYTE cannot hold 256, so the format writes that size as 0.
    const int size = entry->width == 0 ? 256 : entry->width;
    EXPECT_EQ(entry->height == 0 ? 256 : entry->height, size);
    images.emplace_back(size, entry->bitCount);
    // The record only describes the image; the pixels are in an RT_ICON resource of their own,
    // whose size must agree.
    EXPECT_EQ(Resource(RT_ICON, entry->id).size(), entry->bytes);
  }
  const std::vector<std::pair<int, int>> expected = {{16, 4},  {16, 8}, {16, 32}, {32, 4},  {32, 8},
                                                     {32, 32}, {48, 4}, {48, 8},  {48, 32}, {256, 32}};
  EXPECT_EQ(images, expected);
}

TEST_F(ProgramResourcesTest, TheManifestAsksForNoElevationPerMonitorDpiAndWindows10) {
  const std::string manifest = Resource(RT_MANIFEST, 1);
  EXPECT_NE(manifest.find("level=\"asInvoker\" uiAccess=\"false\""), std::string::npos);
  EXPECT_NE(manifest.find(">PerMonitorV2</dpiAwareness>"), std::string::npos);
  EXPECT_NE(manifest.find("<supportedOS Id=\"{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}\"/>"), std::string::npos);
}

// Reads one text from the version block's string table. The length counts the closing null, hence
// length - 1; the check for 0 keeps that from wrapping around. A missing field gives an empty
// string.
std::wstring VersionText(const std::vector<char>& block, const std::wstring& field) {
  void* value = nullptr;
  UINT length = 0;
  const std::wstring path = L"\\StringFileInfo\\040904e4\\" + field;
  if (!VerQueryValueW(block.data(), path.c_str(), &value, &length) || length == 0) return {};
  return std::wstring(static_cast<const wchar_t*>(value), length - 1);
}

TEST(ProgramVersionTest, TheVersionBlockCarriesTheBuildsVersion) {
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(ProgramPath().c_str(), &ignored);
  ASSERT_GT(size, 0u);
  std::vector<char> block(size);
  ASSERT_TRUE(GetFileVersionInfoW(ProgramPath().c_str(), 0, size, block.data()));

  // VerQueryValueW sets this to a place inside block, so it is valid only as long as block is.
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
  // MAKELONG takes the low word first, which puts the major number in the high word: 2.5 becomes
  // 0x00020005.
  const DWORD high = MAKELONG(TAMBERLO_VERSION_MINOR, TAMBERLO_VERSION_MAJOR);
  const DWORD low = MAKELONG(TAMBERLO_BUILD_NUMBER, TAMBERLO_VERSION_PATCH);
  EXPECT_EQ(fixed->dwFileVersionMS, high);
  EXPECT_EQ(fixed->dwFileVersionLS, low);
  EXPECT_EQ(fixed->dwProductVersionMS, high);
  EXPECT_EQ(fixed->dwProductVersionLS, low);
  EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));

  const std::wstring text = testing::Utf8ToWide(TAMBERLO_VERSION_TEXT);
  EXPECT_EQ(VersionText(block, L"FileVersion"), text);
  EXPECT_EQ(VersionText(block, L"ProductVersion"), text);
  EXPECT_EQ(VersionText(block, L"CompanyName"), L"com.tamberlo");
  EXPECT_EQ(VersionText(block, L"FileDescription"), L"tamberlo");
  EXPECT_EQ(VersionText(block, L"InternalName"), L"tamberlo");
  EXPECT_EQ(VersionText(block, L"ProductName"), L"tamberlo");
  EXPECT_EQ(VersionText(block, L"OriginalFilename"), L"tamberlo.exe");
}

}  // namespace
}  // namespace tamberlo::windows
