#pragma once
// What must hold after any run of rescase-cli, whatever call failed in it:
// every entry is there under exactly one name, none is under a temporary name
// without a refusal that names it, each one left with capitals is named on
// standard error, and the exit status says so, without a crash.

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "tests/cli/cli_output.h"
#include "tests/sweep/fault_injection.h"
#include "tests/sweep/sweep_tree.h"

namespace rescase::test {

inline constexpr std::string_view kTemporaryPrefix = ".rescase-";

inline bool hasCapital(std::string_view name) {
  return std::any_of(name.begin(), name.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
}

inline std::string lowered(std::string_view name) {
  std::string text(name);
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return text;
}

inline std::vector<std::string> components(std::string_view path) {
  std::vector<std::string> parts;
  for (std::size_t start = 0; start <= path.size();) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    if (end > start) parts.emplace_back(path.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

// The components of `path` below `root`; nothing when it is not inside.
inline std::optional<std::vector<std::string>> below(std::string_view path, std::string_view root) {
  if (path == root) return std::vector<std::string>{};
  if (!path.starts_with(root) || path.size() <= root.size() || path[root.size()] != '/') return std::nullopt;
  return components(path.substr(root.size()));
}

// What a run left and said.
struct RunRecord {
  std::string root;  // the FOLDER argument: absolute, as the kernel spells it
  CliRun cli;
  std::vector<TreeEntry> after;
  Trace trace;
  std::optional<Injection> fault;  // injected at one use of a call, or from one on
  // Injected at every use of a call that each rename makes: a run without a
  // fault meets it.
  std::optional<Injection> condition;
};

struct Verdict {
  std::vector<std::string> lost, stranded, silent, crash;
  bool notReached = false;
  std::string sweepError;  // the sweep itself could not run the case
  // Each kind of finding, with the word for it.
  std::array<std::pair<std::string_view, const std::vector<std::string>*>, 4> findings() const {
    return {{{"lost", &lost}, {"stranded", &stranded}, {"silent", &silent}, {"crash", &crash}}};
  }
  bool passed() const {
    const auto found = findings();
    return std::all_of(found.begin(), found.end(), [](const auto& kind) { return kind.second->empty(); }) &&
           !notReached && sweepError.empty();
  }
};

// A line of standard error about a path in the tree. What names an entry E
// that is left with capitals:
// - a "refused: P ..." line whose P spells E itself;
// - a "refused: P: cannot be listed ..." line whose P spells a folder that
//   holds E at any depth;
// - a "rescase-cli: P: ..." line (a failed level, or a FOLDER that cannot be
//   converted) whose P is the FOLDER or spells a folder that holds E.
// P spells an entry when each of its names below the FOLDER is the original
// name, the lower-case name, the final name or a temporary name of the entry
// at that depth.
struct ReportLine {
  enum class Kind { Refused, CannotList, Level } kind;
  std::vector<std::string> components;
};

inline std::vector<ReportLine> reportLines(const std::string& err, const std::string& root) {
  std::vector<ReportLine> lines;
  for (const std::string& line : linesOf(err)) {
    std::string_view rest = line;
    ReportLine::Kind kind;
    std::size_t end;
    if (rest.starts_with("refused: ")) {
      rest.remove_prefix(9);
      end = std::min({rest.find(" -> "), rest.find(": "), rest.size()});
      kind =
          rest.substr(end).starts_with(": cannot be listed") ? ReportLine::Kind::CannotList : ReportLine::Kind::Refused;
    } else if (rest.starts_with("rescase-cli: ")) {
      rest.remove_prefix(13);
      end = rest.find(": ");
      kind = ReportLine::Kind::Level;
    } else {
      continue;
    }
    if (auto parts = below(rest.substr(0, std::min(end, rest.size())), root))
      lines.push_back({kind, std::move(*parts)});
  }
  return lines;
}

class Judge {
 public:
  Judge(const std::vector<TreeEntry>& tree, const RunRecord& run)
      : tree_(tree), run_(run), temporaryNames_(run.trace.temporaryNames()) {}

  Verdict verdict() {
    findEntries();
    const std::vector<const TracedCall*> faults =
        run_.fault ? run_.trace.injected(*run_.fault) : std::vector<const TracedCall*>{};
    verdict_.notReached = run_.fault ? faults.empty() : run_.condition && run_.trace.injected(*run_.condition).empty();
    checkCrash();
    for (const TracedCall* fault : faults) excuseVanished(*fault);
    // A name that the kernel said was gone when it was not (an unlink's
    // ENOENT after the hard link) stays beside the new one.
    for (const auto& [entry, problem] : underSeveralNames_)
      if (!excused_.contains(entry)) verdict_.lost.push_back(problem);
    bool leftSomething = false;
    std::vector<std::string> unnamed;
    for (std::size_t i = 0; i < tree_.size(); ++i) {
      bool capitals = false;
      for (const std::string& name : finalNames_[i]) {
        if (name.starts_with(kTemporaryPrefix)) {
          leftSomething = true;
          if (!refusalMentions(name))
            verdict_.stranded.push_back(printable(tree_[i].path) + " is left as " + printable(name) +
                                        " and no refused: line names it");
        } else {
          capitals = capitals || hasCapital(name);
        }
      }
      if (capitals && !excused_.contains(i)) {
        leftSomething = true;
        if (!named(i)) unnamed.push_back(printable(tree_[i].path) + " keeps its capitals and no line names it");
      }
    }
    // A report that could not be written is whole anyway or the run does not
    // end with status 0: standard error names every entry unless a line of
    // it could not be written, which makes the status at least 1; standard
    // output has the summary unless the status is 2, as for any failed
    // write there.
    const auto cut = [&](int fd) {
      return std::any_of(faults.begin(), faults.end(),
                         [&](const TracedCall* f) { return f->call == "write" && f->fd == fd; });
    };
    const bool errCut = cut(2), outCut = cut(1);
    const int status = run_.cli.status;
    // After a crash, what it left unnamed says nothing more.
    if (verdict_.crash.empty()) {
      if (!(errCut && status != 0)) verdict_.silent.insert(verdict_.silent.end(), unnamed.begin(), unnamed.end());
      if (leftSomething && status == 0) verdict_.silent.push_back("exit status 0 with entries left unconverted");
      if (outCut && status != 2 && !hasSummary())
        verdict_.silent.push_back("the summary was not written and the exit status is " + std::to_string(status));
    }
    return verdict_;
  }

 private:
  // Each entry of the tree by what it holds; lost when it is nowhere, or
  // under two names.
  void findEntries() {
    std::multimap<std::string, std::string> found;  // payload -> path, per kind
    for (const TreeEntry& entry : run_.after) {
      if (entry.kind == TreeEntry::Kind::File && components(entry.path).back() == kMarkerName) {
        const std::size_t slash = entry.path.rfind('/');
        const std::string folderPath = slash == std::string::npos ? "" : entry.path.substr(0, slash);
        found.emplace(key(TreeEntry::Kind::Folder, entry.payload), folderPath);
      } else if (entry.kind != TreeEntry::Kind::Folder) {
        found.emplace(key(entry.kind, entry.payload), entry.path);
      } else if (!hasMarker(entry.path)) {
        verdict_.lost.push_back("a folder that is no entry of the tree: " + printable(entry.path));
      }
    }
    std::set<std::string> known;
    for (const TreeEntry& entry : tree_) {
      known.insert(key(entry.kind, entry.payload));
      const auto [first, last] = found.equal_range(key(entry.kind, entry.payload));
      std::vector<std::string> paths;
      for (auto it = first; it != last; ++it) paths.push_back(it->second);
      if (paths.empty()) {
        verdict_.lost.push_back(printable(entry.path) + " is gone");
      } else if (paths.size() > 1 && !reportedWithTwoNames(paths)) {
        std::string names;
        for (const std::string& path : paths) names += " " + printable(path);
        underSeveralNames_.emplace_back(finalNames_.size(), printable(entry.path) + " is under " +
                                                                std::to_string(paths.size()) + " names:" + names);
      }
      if (paths.empty()) paths.push_back(entry.path);
      std::vector<std::string>& names = finalNames_.emplace_back();
      for (const std::string& path : paths) names.push_back(components(path).back());
    }
    for (const auto& [payload, path] : found)
      if (!known.contains(payload))
        verdict_.lost.push_back("an entry that is no entry of the tree: " + printable(path));
  }

  // A file that the layer could not take its old name from once it had the
  // new one as a hard link is left under both, and must be reported so:
  // `refused: …/OLD -> new: left with a second name: SECOND`.
  bool reportedWithTwoNames(const std::vector<std::string>& paths) const {
    if (paths.size() != 2) return false;
    constexpr std::string_view kMarker = ": left with a second name: ";
    const std::string first = components(paths[0]).back(), second = components(paths[1]).back();
    for (const std::string& line : linesOf(run_.cli.err)) {
      const std::size_t marker = line.find(kMarker);
      if (!line.starts_with("refused: ") || marker == std::string::npos) continue;
      const std::string other = line.substr(marker + kMarker.size());
      const std::string path = line.substr(0, std::min(line.find(" -> "), marker));
      const std::string name = path.substr(path.rfind('/') + 1);
      if ((name == first && other == second) || (name == second && other == first)) return true;
    }
    return false;
  }

  static std::string key(TreeEntry::Kind kind, const std::string& payload) {
    return std::to_string(int(kind)) + ":" + payload;
  }

  bool hasMarker(const std::string& folderPath) const {
    const std::string marker = folderPath + "/" + std::string(kMarkerName);
    return std::any_of(run_.after.begin(), run_.after.end(), [&](const TreeEntry& e) { return e.path == marker; });
  }

  void checkCrash() {
    const int status = run_.cli.status;
    if (status < 0)
      verdict_.crash.push_back("killed by a signal " + run_.trace.killedBy);
    else if (status == 124)
      verdict_.crash.push_back("no end within the time limit");
    else if (status > 2)
      verdict_.crash.push_back("exit status " + std::to_string(status));
    for (const char* sign : {"terminate called", "AddressSanitizer", "runtime error:"})
      if (run_.cli.err.find(sign) != std::string::npos)
        verdict_.crash.push_back(std::string("standard error says ") + sign);
  }

  // An injected ENOENT or ENOTDIR says that the entry the call was about is
  // gone, or is no folder; so does ELOOP from opening a folder without
  // following links (a link holds its name now). The walk may then pass over
  // the entry and what it holds without a word.
  void excuseVanished(const TracedCall& fault) {
    const std::string& error = run_.fault->error;
    if (error != "ENOENT" && error != "ENOTDIR" && !(error == "ELOOP" && fault.call == "openat")) return;
    std::optional<std::vector<std::string>> subject = below(fault.subject(), run_.root);
    if (!subject) return;
    if (!subject->empty())
      if (const auto it = temporaryNames_.find(subject->back()); it != temporaryNames_.end())
        subject->back() = it->second;
    for (std::size_t i = 0; i < tree_.size(); ++i)
      if (spells(*subject, i)) excused_.insert(i);
  }

  bool refusalMentions(const std::string& name) const {
    for (const std::string& line : linesOf(run_.cli.err))
      if (line.starts_with("refused: ") && line.find(name) != std::string::npos) return true;
    return false;
  }

  bool named(std::size_t entry) const {
    const std::size_t depth = components(tree_[entry].path).size();
    for (const ReportLine& line : reportLines(run_.cli.err, run_.root)) {
      const bool itself = line.components.size() == depth;
      const bool holder = line.components.size() < depth;
      const bool counts =
          (itself && line.kind != ReportLine::Kind::Level) || (holder && line.kind != ReportLine::Kind::Refused);
      if (counts && spells(line.components, entry)) return true;
    }
    return false;
  }

  // Whether the names spell the path of the entry or of a folder that holds it.
  bool spells(const std::vector<std::string>& names, std::size_t entry) const {
    const std::vector<std::string> path = components(tree_[entry].path);
    if (names.size() > path.size()) return false;
    std::string prefix;
    for (std::size_t depth = 0; depth < names.size(); ++depth) {
      prefix += (depth ? "/" : "") + path[depth];
      const auto temporary = temporaryNames_.find(names[depth]);
      const std::string& name = temporary == temporaryNames_.end() ? names[depth] : temporary->second;
      const std::vector<std::string>& finalNames = finalNames_[indexOf(prefix)];
      if (name != path[depth] && name != lowered(path[depth]) &&
          std::find(finalNames.begin(), finalNames.end(), names[depth]) == finalNames.end())
        return false;
    }
    return true;
  }

  std::size_t indexOf(const std::string& path) const {
    for (std::size_t i = 0; i < tree_.size(); ++i)
      if (tree_[i].path == path) return i;
    throw std::logic_error("a tree entry without its folder: " + path);
  }

  bool hasSummary() const {
    for (const std::string& line : linesOf(run_.cli.out))
      if (line.starts_with(run_.root + ": renamed ")) return true;
    return false;
  }

  const std::vector<TreeEntry>& tree_;
  const RunRecord& run_;
  const std::map<std::string, std::string> temporaryNames_;  // each temporary name -> the name it was given to
  Verdict verdict_;
  std::vector<std::vector<std::string>> finalNames_;  // each tree entry's names at the end, one where all is well
  std::set<std::size_t> excused_;
  std::vector<std::pair<std::size_t, std::string>> underSeveralNames_;  // entry, the problem
};

}  // namespace rescase::test
