#pragma once

#include <cstdint>
#include <string_view>

namespace rescase {

// FNV-1a, 64 bits on every platform: the same digest of the same bytes
// wherever it is made (std::hash has 32 bits on 32-bit Windows, and may
// differ from one library to the next).
class Fingerprint {
 public:
  Fingerprint& add(std::string_view bytes) {
    for (char c : bytes) hash_ = (hash_ ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    return *this;
  }
  Fingerprint& add(std::uint64_t number) {
    for (int shift = 0; shift < 64; shift += 8) {
      const char byte = char(number >> shift);
      add(std::string_view(&byte, 1));
    }
    return *this;
  }
  std::uint64_t value() const { return hash_; }

 private:
  std::uint64_t hash_ = 14695981039346656037ull;
};

}  // namespace rescase
