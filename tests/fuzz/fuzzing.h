// What the fuzz targets share: the entry point that libFuzzer (or the corpus replay)
// calls, a check that ends the run with a report, the scratch folder for inputs that
// must lie in a file, and the reading of parameters from an input's front.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace fuzzing {

// Prints the failed condition and aborts, so that libFuzzer keeps the input.
[[noreturn]] void Fail(const char* condition, const char* file, int line);

// A folder of this process for its files, made at first use (below TMPDIR) and
// removed at exit; ends with "/".
const std::string& ScratchDir();

// Replaces the file's content with the bytes, in place: once per input, cheaply.
void WriteInput(const std::string& path, std::string_view bytes);

// Fixed-size values taken from the front of an input; what is missing reads as zero
// bytes. The bytes left over are the input's text.
class InputBytes {
 public:
  InputBytes(const uint8_t* data, size_t size) : rest_(reinterpret_cast<const char*>(data), size) {}

  template <typename T>
  T take() {
    T value{};
    const size_t count = rest_.size() < sizeof value ? rest_.size() : sizeof value;
    std::memcpy(&value, rest_.data(), count);
    rest_.remove_prefix(count);
    return value;
  }
  std::string rest() const { return std::string(rest_); }

 private:
  std::string_view rest_;
};

}  // namespace fuzzing

#define FUZZ_CHECK(condition) \
  ((condition) ? static_cast<void>(0) : fuzzing::Fail(#condition, __FILE__, __LINE__))
