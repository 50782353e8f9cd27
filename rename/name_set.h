#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "rename/lower_case.h"

namespace rescase {

// A set of names, told apart by their bytes: the names in one text, and an
// open-addressing table of where each lies. No allocation per name, where a
// node-based set makes one or two: a walk may put in a name for every entry.
class NameSet {
 public:
  bool contains(std::string_view name) const {
    if (count_ == 0) return false;
    const std::uint64_t hash = hashOf(name);
    for (std::size_t i = hash & mask(); slots_[i].length != 0; i = (i + 1) & mask())
      if (slots_[i].hash == hash && nameAt(slots_[i]) == name) return true;
    return false;
  }

  // Empties the set, keeping its rooms.
  void clear() {
    if (count_ == 0) return;
    std::fill(slots_.begin(), slots_.end(), Slot{});
    text_.clear();
    count_ = 0;
  }

  // `name` is not empty and not in the set yet.
  void insert(std::string_view name) {
    if (2 * (count_ + 1) > slots_.size()) grow();
    place({hashOf(name), text_.size(), name.size()});
    text_.append(name);
    ++count_;
  }

 private:
  struct Slot {
    std::uint64_t hash = 0;
    std::size_t start = 0;
    std::size_t length = 0;  // 0: empty
  };

  static constexpr std::size_t kFirstSlots = 64;

  // Eight bytes at a time, the last eight overlapping, where the standard
  // library's hash takes a call and twice the instructions: the walk hashes
  // every name it lists.
  static std::uint64_t hashOf(std::string_view name) {
    constexpr std::uint64_t kOdd = 0x9e3779b97f4a7c15ull;
    const auto mix = [](std::uint64_t hash, std::uint64_t bytes) { return (std::rotl(hash, 23) ^ bytes) * kOdd; };
    std::uint64_t hash = name.size() * kOdd;
    if (name.size() >= 8) {
      std::size_t at = 0;
      for (; at + 8 < name.size(); at += 8) hash = mix(hash, word::load(name.data() + at));
      hash = mix(hash, word::load(name.data() + name.size() - 8));
    } else {
      for (char c : name) hash = mix(hash, static_cast<unsigned char>(c));
    }
    return hash ^ (hash >> 32);
  }

  std::size_t mask() const { return slots_.size() - 1; }
  std::string_view nameAt(const Slot& slot) const { return std::string_view(text_).substr(slot.start, slot.length); }

  void place(const Slot& slot) {
    std::size_t i = slot.hash & mask();
    while (slots_[i].length != 0) i = (i + 1) & mask();
    slots_[i] = slot;
  }

  void grow() {
    // Room at first for the renamed entries of a folder of a usual size.
    if (slots_.empty()) text_.reserve(kFirstSlots * 8);
    std::vector<Slot> old(slots_.empty() ? kFirstSlots : 2 * slots_.size());
    old.swap(slots_);
    for (const Slot& slot : old)
      if (slot.length != 0) place(slot);
  }

  std::string text_;
  std::vector<Slot> slots_;  // a power of two of them, at most half taken
  std::size_t count_ = 0;
};

}  // namespace rescase
