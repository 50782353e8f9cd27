// Folder texts made into the extended-length paths that the Windows layer
// hands to Windows, on every platform: drive and network paths, relative
// texts against the current folders, and the normalizing Windows does.

#include <gtest/gtest.h>

#include "rename/windows/extended_length_path.h"

namespace rescase::windows {
namespace {

// Checks how a folder text in UTF-8 resolves to the wide path given to Windows, without asking the
// operating system for any current folder. Each test passes a text and a hand-made CurrentFolders
// to extendedLengthPath and compares the answer with a path written out in full. The table covers
// a process folder on a drive, and the later tests cover one on a network share and texts that
// yield no path. Expected paths pass through wide, whose value() throws on text that is not valid
// UTF-8, so the literals given to it must convert.
WideText wide(std::string_view utf8) { return wideFromUtf8(utf8).value(); }

// The process in C:\work\app; cmd's current folder of D: is D:\other.
CurrentFolders onDriveC() {
  // The lookup answers for D alone. "c:res\" must therefore resolve through the process folder,
  // matched without regard to case, and "E:res\" falls back to the root of E:.
  return {wide(R"(C:\work\app)"), [](WideChar drive) -> std::optional<WideText> {
            if (drive == WideChar('D')) return wide(R"(D:\other)");
            return std::nullopt;
          }};
}

// PrintTo makes gtest show the label for a failing case instead of the bytes of the struct.
struct FolderTextCase {
  const char* label;
  std::string text;
  std::string path;  // in UTF-8
  friend void PrintTo(const FolderTextCase& c, std::ostream* os) { *os << c.label; }
};

class FolderText : public testing::TestWithParam<FolderTextCase> {};

TEST_P(FolderText, BecomesAFullExtendedLengthPath) {
  EXPECT_EQ(extendedLengthPath(GetParam().text, onDriveC()), wide(GetParam().path));
}

INSTANTIATE_TEST_SUITE_P(
    Texts, FolderText,
    testing::Values(
        FolderTextCase{"drive_folder", R"(D:\work\res\)", R"(\\?\D:\work\res\)"},
        FolderTextCase{"drive_root", R"(D:\)", R"(\\?\D:\)"},
        FolderTextCase{"forward_slashes", "D:/work/res/", R"(\\?\D:\work\res\)"},
        FolderTextCase{"runs_of_separators", R"(D:\\work\/\res\\)", R"(\\?\D:\work\res\)"},
        FolderTextCase{"dot_and_dot_dot", R"(D:\work\.\..\res\)", R"(\\?\D:\res\)"},
        FolderTextCase{"dot_dot_stops_at_the_drive", R"(D:\..\..\res\)", R"(\\?\D:\res\)"},
        FolderTextCase{"last_dot_dot_leaves_no_separator", R"(D:\work\res\..)", R"(\\?\D:\work)"},
        FolderTextCase{"a_dot_before_a_separator_dropped", R"(D:\res..\x.\)", R"(\\?\D:\res.\x\)"},
        FolderTextCase{"a_space_before_a_separator_kept", R"(D:\res \)", R"(\\?\D:\res \)"},
        FolderTextCase{"dots_and_spaces_ending_the_text_dropped", "D:\\work\\res. . ", R"(\\?\D:\work\res)"},
        FolderTextCase{"chinese", "D:\\\xE8\xB5\x84\xE6\xBA\x90\\", "\\\\?\\D:\\\xE8\xB5\x84\xE6\xBA\x90\\"},  // 资源
        FolderTextCase{"network_folder", R"(\\server\share\res\)", R"(\\?\UNC\server\share\res\)"},
        FolderTextCase{"network_share_root", R"(\\server\share\)", R"(\\?\UNC\server\share\)"},
        FolderTextCase{"network_forward_slashes", "//server/share/res/", R"(\\?\UNC\server\share\res\)"},
        FolderTextCase{"dot_dot_stops_at_the_share", R"(\\server\share\..\..\res\)", R"(\\?\UNC\server\share\res\)"},
        FolderTextCase{"already_extended_as_it_is", R"(\\?\D:\work\..\res/)", R"(\\?\D:\work\..\res/)"},
        FolderTextCase{"device_path_without_extended_form", R"(\\.\D:\work\..\res\)", R"(\\.\D:\res\)"},
        FolderTextCase{"relative", R"(res\)", R"(\\?\C:\work\app\res\)"},
        FolderTextCase{"relative_up_past_the_drive", R"(..\..\..\res\)", R"(\\?\C:\res\)"},
        FolderTextCase{"current_folder", R"(.\)", R"(\\?\C:\work\app\)"},
        FolderTextCase{"rooted_on_the_current_drive", R"(\res\)", R"(\\?\C:\res\)"},
        FolderTextCase{"drive_relative_on_the_current_drive", R"(c:res\)", R"(\\?\C:\work\app\res\)"},
        FolderTextCase{"drive_relative_on_a_drive_with_a_folder", R"(D:..\res\)", R"(\\?\D:\res\)"},
        FolderTextCase{"drive_relative_on_a_drive_without_one", R"(E:res\)", R"(\\?\E:\res\)"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(FolderText, RelativeToANetworkFolderStaysOnItsShare) {
  // The second member is left empty, yet "D:res\" must still resolve, to the root of D:. In
  // "..\..\res\" the first ".." removes "work" and the second has no effect, because server and
  // share together form the root.
  const CurrentFolders onShare{wide(R"(\\server\share\work)"), {}};
  EXPECT_EQ(extendedLengthPath(R"(res\)", onShare), wide(R"(\\?\UNC\server\share\work\res\)"));
  EXPECT_EQ(extendedLengthPath(R"(\res\)", onShare), wide(R"(\\?\UNC\server\share\res\)"));
  EXPECT_EQ(extendedLengthPath(R"(..\..\res\)", onShare), wide(R"(\\?\UNC\server\share\res\)"));
  EXPECT_EQ(extendedLengthPath(R"(D:res\)", onShare), wide(R"(\\?\D:\res\)"));
}

// An empty text yields nullopt rather than the current folder, which has to be asked for as ".\".
// In the second text 0xD7 opens a two-byte sequence, but 0xCA is no continuation byte, so the
// conversion fails.
TEST(FolderText, ThatIsEmptyOrNotUtf8NamesNoPath) {
  EXPECT_EQ(extendedLengthPath("", onDriveC()), std::nullopt);
  EXPECT_EQ(extendedLengthPath("D:\\\xD7\xCA\xD4\xB4\\", onDriveC()), std::nullopt);  // 资源 in GBK
}

}  // namespace
}  // namespace rescase::windows
