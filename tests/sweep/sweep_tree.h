#pragma once
// The trees the fault sweep converts: every file has a content of its own and
// every folder a marker file, so that after a run each entry is found by what
// it holds, whatever name it ended under.

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace rescase::test {

namespace fs = std::filesystem;

// A name that the walk never renames (lower case already): the file in each
// folder whose content tells which folder it is.
inline constexpr std::string_view kMarkerName = "marker";

struct TreeEntry {
  enum class Kind { File, Folder, Link };
  std::string path;  // below the tree's root, "/"-separated, bytes as on disk
  Kind kind;
  std::string payload;  // a file's content, a link's target, a folder's marker content
};

inline TreeEntry file(std::string path) { return {path, TreeEntry::Kind::File, "content of " + path}; }
inline TreeEntry folder(std::string path) { return {path, TreeEntry::Kind::Folder, "folder " + path}; }

// On the disk: nested folders with capitals, names already in lower case, a
// file and a folder whose lower-case names a different entry holds, a name
// that is not UTF-8, and a link that stays inside the tree.
inline std::vector<TreeEntry> diskTree() {
  return {file("Icon.png"),
          file("icon.png"),
          folder("Dir"),
          folder("Dir/Sub"),
          file("Dir/Sub/Deep.TXT"),
          file("Dir/readme.md"),
          folder("dir"),
          file("dir/Notes.TXT"),
          folder("Drawable-HDPI"),
          file("Drawable-HDPI/Ic_Launcher.PNG"),
          file("Drawable-HDPI/ic_small.png"),
          folder("lower"),
          file("lower/already.txt"),
          file("lower/Mixed.Txt"),
          file("\xC4X.png"),
          {"Link.PNG", TreeEntry::Kind::Link, "icon.png"}};
}

// On exFAT, which ignores case: no two names that differ only in case, no
// links, no names that are not text; each case-only rename takes the two
// steps through a temporary name.
inline std::vector<TreeEntry> exfatTree() {
  return {file("Icon.png"),
          folder("Dir"),
          folder("Dir/Sub"),
          file("Dir/Sub/Deep.TXT"),
          file("Dir/readme.md"),
          folder("Drawable-HDPI"),
          file("Drawable-HDPI/Ic_Launcher.PNG"),
          file("Drawable-HDPI/ic_small.png"),
          folder("lower"),
          file("lower/already.txt"),
          file("lower/Mixed.Txt")};
}

inline fs::path markerOf(const fs::path& folderPath) { return folderPath / kMarkerName; }

inline void writeFile(const fs::path& path, std::string_view content) {
  std::ofstream out(path, std::ios::binary);
  out << content;
  if (!out.flush()) throw std::runtime_error("cannot write " + path.string());
}

inline void buildTree(const std::vector<TreeEntry>& tree, const fs::path& root) {
  fs::create_directories(root);
  for (const TreeEntry& entry : tree) {
    const fs::path path = root / entry.path;
    switch (entry.kind) {
      case TreeEntry::Kind::Folder:
        fs::create_directory(path);
        writeFile(markerOf(path), entry.payload);
        break;
      case TreeEntry::Kind::File: writeFile(path, entry.payload); break;
      case TreeEntry::Kind::Link: fs::create_symlink(entry.payload, path); break;
    }
  }
}

// A byte text for a reader: bytes outside printable ASCII as \xNN.
inline std::string printable(std::string_view bytes) {
  std::string text;
  for (const char c : bytes) {
    if (c >= 0x20 && c < 0x7f && c != '\\') {
      text += c;
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned char>(c));
      text += escaped;
    }
  }
  return text;
}

// A word for sh: as it is when it holds nothing the shell reads, or else in
// $'...', where \xNN stands for any byte.
inline std::string shellWord(std::string_view bytes) {
  if (!bytes.empty() &&
      bytes.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_=,:@./+-") ==
          std::string_view::npos)
    return std::string(bytes);
  std::string word = "$'";
  for (const char c : bytes) word += c == '\'' ? std::string("\\'") : printable(std::string_view(&c, 1));
  return word + "'";
}

// Shell commands that build the tree in the folder "$R", to reproduce a run
// by hand.
inline std::string buildScript(const std::vector<TreeEntry>& tree) {
  std::string script = "mkdir -p \"$R\"";
  for (const TreeEntry& entry : tree) {
    const std::string path = "\"$R\"/" + shellWord(entry.path);
    switch (entry.kind) {
      case TreeEntry::Kind::Folder:
        script += " && mkdir " + path + " && printf %s " + shellWord(entry.payload) + " > " + path + "/" +
                  std::string(kMarkerName);
        break;
      case TreeEntry::Kind::File: script += " && printf %s " + shellWord(entry.payload) + " > " + path; break;
      case TreeEntry::Kind::Link: script += " && ln -s " + shellWord(entry.payload) + " " + path; break;
    }
  }
  return script;
}

// Every entry below root as it is now, sorted by path, links not followed;
// a folder's payload is empty (its marker file is an entry of its own).
inline std::vector<TreeEntry> entriesBelow(const fs::path& root) {
  std::vector<TreeEntry> entries;
  for (const fs::directory_entry& found : fs::recursive_directory_iterator(root)) {
    const std::string path = found.path().lexically_relative(root).native();
    if (found.is_symlink()) {
      entries.push_back({path, TreeEntry::Kind::Link, fs::read_symlink(found.path()).native()});
    } else if (found.is_directory()) {
      entries.push_back({path, TreeEntry::Kind::Folder, {}});
    } else {
      std::ifstream in(found.path(), std::ios::binary);
      entries.push_back({path, TreeEntry::Kind::File, {std::istreambuf_iterator<char>(in), {}}});
    }
  }
  std::sort(entries.begin(), entries.end(), [](const TreeEntry& a, const TreeEntry& b) { return a.path < b.path; });
  return entries;
}

// One line per entry: folders end with "/", files show "=content", links
// "->target".
inline std::string listing(const std::vector<TreeEntry>& entries) {
  std::string text;
  for (const TreeEntry& entry : entries) {
    text += "    " + printable(entry.path);
    switch (entry.kind) {
      case TreeEntry::Kind::Folder: text += "/"; break;
      case TreeEntry::Kind::File: text += "=" + printable(entry.payload); break;
      case TreeEntry::Kind::Link: text += "->" + printable(entry.payload); break;
    }
    text += "\n";
  }
  return text;
}

}  // namespace rescase::test
