#pragma once
// The names that the Android build leaves out of a resource root before any
// check, in the syntax of ANDROID_AAPT_IGNORE: patterns separated by ":"; a
// leading "!" only keeps the build quiet about the skip; then "<dir>" or
// "<file>" limits a pattern to folders or to files; a "*" at its start or at
// its end stands for any text, and a lone one for every name. Names match
// as the build's Java code compares them without regard to case
// (android/java_case.h).

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace rescase {

class AndroidIgnoreList {
 public:
  // The build's own list, used when ANDROID_AAPT_IGNORE is not set, or set
  // to nothing.
  static constexpr std::string_view kDefaultPatterns =
      "!.svn:!.git:!.ds_store:!*.scc:.*:<dir>_*:!CVS:!thumbs.db:!picasa.ini:!*~";

  // Whether the build stops on `patterns` instead of reading them: one of
  // them is a lone "!".
  static bool buildStopsOn(std::string_view patterns);

  explicit AndroidIgnoreList(std::string_view patterns = kDefaultPatterns);

  // Runs for every entry of a resource folder: most names are told apart
  // by their first and last bytes, without a call.
  bool ignores(std::string_view name, bool isFolder) const {
    if (isFolder ? allFolders_ : allFiles_) return true;
    return !name.empty() &&
           (startsAPattern_[static_cast<unsigned char>(name.front())] ||
            endsAPattern_[static_cast<unsigned char>(name.back())]) &&
           matches(name, isFolder);
  }

 private:
  enum class Anchor { Whole, Start, End };  // which end of the name the text must be at: both, or the one given
  struct Pattern {
    std::string text;
    Anchor anchor;
    bool folders, files;
  };
  bool matches(std::string_view name, bool isFolder) const;

  std::vector<Pattern> patterns_;
  bool allFolders_ = false, allFiles_ = false;  // a lone "*" among the patterns
  // The bytes that can start a name matching a Whole or Start pattern, and
  // those that can end one matching an End pattern.
  std::array<bool, 256> startsAPattern_{}, endsAPattern_{};
};

}  // namespace rescase
