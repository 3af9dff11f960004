// The two state files of a synchronised pair as the run reads them (the first file's
// length in the input's first two bytes, then the first file, then the second): any
// bytes are taken or refused without a crash, and a state taken holds what a walk can
// give (each path once, in the walk's order, of a kind the state records) and encodes
// to two files that read back as the same state.
#include <string_view>

#include "arkivo/engine/syncstate.h"
#include "tests/fuzz/fuzzing.h"

namespace {

constexpr char kIdentity[] = "0123456789abcdef0123456789abcdef";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzing::InputBytes input(data, size);
  const size_t firstLength = input.take<uint16_t>();
  const std::string rest = input.rest();
  const std::string_view first = std::string_view(rest).substr(0, firstLength);
  const std::string_view second = std::string_view(rest).substr(std::min(firstLength, rest.size()));
  const std::optional<engine::PairState> state = engine::DecodeState(first, second, kIdentity);
  if (!state) return 0;

  for (size_t i = 0; i < state->entries.size(); ++i) {
    const engine::StateEntry& entry = state->entries[i];
    FUZZ_CHECK(!entry.path.empty() && entry.kind != platform::EntryKind::Special);
    FUZZ_CHECK(i == 0 || engine::PathBefore(state->entries[i - 1].path, entry.path));
  }
  const std::string a = engine::EncodeState(kIdentity, *state, 0);
  const std::string b = engine::EncodeState(kIdentity, *state, 1);
  const std::optional<engine::PairState> again = engine::DecodeState(a, b, kIdentity);
  FUZZ_CHECK(again && again->serial == state->serial && again->entries == state->entries);
  FUZZ_CHECK(engine::StateSerial(a, kIdentity, 0) == state->serial);
  FUZZ_CHECK(!engine::DecodeState(b, a, kIdentity));  // each file belongs to its side
  return 0;
}
