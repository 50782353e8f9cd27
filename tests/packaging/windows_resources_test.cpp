// What Explorer and Windows read from each program's resources: the version
// of the one project version and its maker, the icon and the manifest. The
// programs are the build's own, or those that RESCASE_PROGRAMS names
// (Windows paths, ";" between them), such as the installed ones.

#include <windows.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "rename/windows/utf16.h"

namespace {

using rescase::windows::utf8FromWide;
namespace fs = std::filesystem;

// A value in the environment replaces the built list; unset and empty both give length 0 and fall
// back to it. Windows lets a variable hold at most 32767 characters, so this buffer takes any
// value in one call.
std::vector<fs::path> Programs() {
  std::wstring list(32768, L'\0');
  const DWORD length = GetEnvironmentVariableW(L"RESCASE_PROGRAMS", list.data(), static_cast<DWORD>(list.size()));
  if (length == 0) {
    std::vector<fs::path> built;
    for (const char* path : {RESCASE_BUILT_PROGRAMS}) built.push_back(fs::path(L"Z:") / path);
    return built;
  }
  // Cuts off the unused zeros, which would otherwise end up in the last path.
  list.resize(length);
  std::vector<fs::path> programs;
  // Empty pieces are skipped: "a;;b" gives the ends 1, 2 and 4, and so the paths a and b.
  // Separators alone give no path, which the test rejects.
  for (std::size_t start = 0; start <= list.size();) {
    const std::size_t end = std::min(list.find(L';', start), list.size());
    if (end > start) programs.emplace_back(list.substr(start, end - start));
    start = end + 1;
  }
  return programs;
}

// Holds a program's version resource in one buffer. The pointer from fixed() points into it and
// must not outlive this object, while text() returns a copy.
class VersionInfo {
 public:
  explicit VersionInfo(const fs::path& program) {
    DWORD ignored = 0;
    // The size is 0 when there is no version resource or the file cannot be read; a failed read
    // below clears the buffer, so empty() tells of either.
    data_.resize(GetFileVersionInfoSizeW(program.c_str(), &ignored));
    if (!data_.empty() && !GetFileVersionInfoW(program.c_str(), 0, static_cast<DWORD>(data_.size()), data_.data()))
      data_.clear();
  }
  bool empty() const { return data_.empty(); }

  const VS_FIXEDFILEINFO* fixed() const {
    void* value = nullptr;
    UINT size = 0;
    if (!VerQueryValueW(data_.data(), L"\\", &value, &size) || size < sizeof(VS_FIXEDFILEINFO)) return nullptr;
    return static_cast<const VS_FIXEDFILEINFO*>(value);
  }

  // A string of the US English, UTF-16 table, the one the resource holds.
  std::string text(const wchar_t* name) const {
    void* value = nullptr;
    UINT size = 0;
    const std::wstring key = std::wstring(L"\\StringFileInfo\\040904B0\\") + name;
    // A missing string comes back as visible text, so the comparison fails with a readable
    // message.
    if (!VerQueryValueW(data_.data(), key.c_str(), &value, &size) || size == 0) return "(none)";
    return utf8FromWide(static_cast<const wchar_t*>(value));
  }

 private:
  std::vector<char> data_;
};

TEST(WindowsResources, EveryProgramCarriesTheVersionItsIconAndItsManifest) {
  const std::vector<fs::path> programs = Programs();
  ASSERT_FALSE(programs.empty());
  for (const fs::path& program : programs) {
    SCOPED_TRACE(utf8FromWide(program.wstring()));
    const VersionInfo info(program);
    ASSERT_FALSE(info.empty()) << "no version resource";
    const VS_FIXEDFILEINFO* fixed = info.fixed();
    ASSERT_NE(fixed, nullptr);
    // MAKELONG takes the low word first: version 1.2.3 gives 0x00010002 here and 0x00030000 in the
    // next check.
    EXPECT_EQ(fixed->dwFileVersionMS, MAKELONG(RESCASE_VERSION_MINOR, RESCASE_VERSION_MAJOR));
    EXPECT_EQ(fixed->dwFileVersionLS, MAKELONG(0, RESCASE_VERSION_PATCH));
    EXPECT_EQ(fixed->dwProductVersionMS, fixed->dwFileVersionMS);
    EXPECT_EQ(fixed->dwProductVersionLS, fixed->dwFileVersionLS);
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));
    EXPECT_EQ(info.text(L"FileVersion"), RESCASE_VERSION);
    EXPECT_EQ(info.text(L"ProductVersion"), RESCASE_VERSION);
    EXPECT_EQ(info.text(L"ProductName"), "rescase");
    EXPECT_EQ(info.text(L"CompanyName"), RESCASE_MAKER_NAME);
    EXPECT_EQ(info.text(L"OriginalFilename"), utf8FromWide(program.filename().wstring()));
    EXPECT_THAT(info.text(L"FileDescription"), testing::StartsWith(utf8FromWide(program.stem().wstring()) + ", "));
    EXPECT_EQ(info.text(L"LegalCopyright"), std::string("Copyright © 2026 ") + RESCASE_MAKER_NAME);

    // Mapped as data, the program runs no code and need not match this process's architecture.
    const HMODULE module = LoadLibraryExW(program.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(module, nullptr);
    EXPECT_NE(FindResourceW(module, L"MAINICON", MAKEINTRESOURCEW(14) /* RT_GROUP_ICON */), nullptr);
    HRSRC manifest = FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24) /* RT_MANIFEST */);
    ASSERT_NE(manifest, nullptr);
    // The resource need not end in a zero, so its size sets the length.
    const std::string text(static_cast<const char*>(LockResource(LoadResource(module, manifest))),
                           SizeofResource(module, manifest));
    // A manifest version has four parts: 1.2.3 must appear as 1.2.3.0.
    EXPECT_THAT(text, testing::HasSubstr("version=\"" RESCASE_VERSION ".0\""));
    EXPECT_THAT(text, testing::HasSubstr("level=\"asInvoker\""));
    EXPECT_THAT(text, testing::HasSubstr("{35138b9a-5d96-4fbd-8e2d-a2440225f93a}"));  // Windows 7
    FreeLibrary(module);
  }
}

}  // namespace
