/*
 * Turns a pair's state into the bytes of each side's file and back again. EncodeState writes one
 * side's file through Writer; DecodeSide reads one through Reader and gives either the whole
 * content or nothing. DecodeState runs DecodeSide on both files and merges them entry by entry,
 * while StateSerial needs only one. Writer and Reader must mirror each other field for field, and
 * PathBefore fixes the order that the encoder expects and the decoder enforces. Nothing here
 * touches the disk: callers pass and receive bytes.
 */
#include "arkivo/engine/syncstate.h"

#include <array>
#include <random>

namespace engine {

using platform::EntryKind;

namespace {

// The file: magic, version, identity (32 digits), serial (8 bytes, little end first),
// side (1 or 2), the number of entries, the entries, then the CRC-32 of all before it
// (4 bytes, little end first). An entry: the number of bytes its path shares with the
// previous one, the length and bytes of the rest, a flag byte (kind in bits 0-1, bit 2
// with inode and change time), then for files and links the size and the last-write
// time, and with bit 2 the inode and the change time. Numbers are unsigned LEB128,
// times zigzag-coded first.
constexpr std::string_view kMagic = "ARKIVO-SYNCSTATE";
// DecodeSide accepts this number alone, so a changed layout needs a new one; files with another
// number then count as no state.
constexpr uint8_t kVersion = 1;
constexpr std::string_view kFilePrefix = ".arkivo-sync-";
constexpr size_t kIdentityLength = 32;
constexpr uint8_t kIdentityKeptFlag = 4;

// The reflected CRC-32 with the usual start value and final inversion: "123456789" gives
// 0xCBF43926. The table is built once, on the first call.
uint32_t Crc32(std::string_view bytes) {
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> made{};
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      for (int bit = 0; bit < 8; ++bit) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      made[i] = c;
    }
    return made;
  }();
  uint32_t crc = 0xFFFFFFFFu;
  for (const char byte : bytes) crc = table[(crc ^ static_cast<uint8_t>(byte)) & 0xFF] ^ (crc >> 8);
  return crc ^ 0xFFFFFFFFu;
}

// Never gives 0, so DecodeSide can refuse a flag byte whose kind bits are empty. Any kind other
// than directory or link is stored as a file.
uint8_t KindCode(EntryKind kind) {
  switch (kind) {
    case EntryKind::Directory:
      return 2;
    case EntryKind::Link:
      return 3;
    default:
      return 1;
  }
}

class Writer {
 public:
  void bytes(std::string_view data) { out_.append(data); }
  void byte(uint8_t value) { out_.push_back(static_cast<char>(value)); }
  // Shifting instead of copying memory keeps the byte order the same on every machine.
  void fixed(uint64_t value, int count) {
    for (int i = 0; i < count; ++i) byte(static_cast<uint8_t>(value >> (8 * i)));
  }
  // Seven bits to a byte, lowest first, the top bit set while more follow: 300 becomes 0xAC 0x02.
  void number(uint64_t value) {
    while (value >= 0x80) {
      byte(static_cast<uint8_t>(value | 0x80));
      value >>= 7;
    }
    byte(static_cast<uint8_t>(value));
  }
  // Moves the sign into the lowest bit so that small negative times stay short: -1 becomes 1, and
  // 1 becomes 2. The shift is done unsigned so that large values cannot overflow.
  void time(int64_t value) {
    number((static_cast<uint64_t>(value) << 1) ^ static_cast<uint64_t>(value >> 63));
  }
  std::string& text() { return out_; }

 private:
  std::string out_;
};

// Reads with every bound checked: a read past the end sets failed() and gives 0.
class Reader {
 public:
  explicit Reader(std::string_view data) : data_(data) {}
  bool failed() const { return failed_; }
  bool atEnd() const { return at_ == data_.size(); }
  std::string_view bytes(uint64_t count) {
    // Compared with what is left, not as at_ + count, which a huge count from the file could wrap
    // around.
    if (failed_ || count > data_.size() - at_) {
      failed_ = true;
      return {};
    }
    const std::string_view taken = data_.substr(at_, count);
    at_ += count;
    return taken;
  }
  uint8_t byte() {
    const std::string_view one = bytes(1);
    return one.empty() ? 0 : static_cast<uint8_t>(one[0]);
  }
  uint64_t fixed(int count) {
    uint64_t value = 0;
    for (int i = 0; i < count; ++i) value |= static_cast<uint64_t>(byte()) << (8 * i);
    return value;
  }
  // Ten bytes hold 64 bits; a tenth that still announces another fails. Past the end byte() gives
  // 0, which ends the loop with failed_ already set.
  uint64_t number() {
    uint64_t value = 0;
    for (int shift = 0; shift < 64; shift += 7) {
      const uint8_t next = byte();
      value |= static_cast<uint64_t>(next & 0x7F) << shift;
      if ((next & 0x80) == 0) return value;
    }
    failed_ = true;
    return 0;
  }
  // Undoes Writer::time: the bracket is all ones for an odd number and 0 for an even one, so 1
  // gives -1 and 2 gives 1.
  int64_t time() {
    const uint64_t coded = number();
    return static_cast<int64_t>((coded >> 1) ^ (~(coded & 1) + 1));
  }

 private:
  std::string_view data_;
  size_t at_ = 0;
  bool failed_ = false;
};

// A path as a walk can give it: levels that are not empty, ".", ".." and hold no NUL.
bool IsWalkPath(std::string_view path) {
  if (path.empty() || path.find('\0') != std::string_view::npos) return false;
  size_t start = 0;
  for (;;) {
    const size_t slash = path.find('/', start);
    const std::string_view level =
        path.substr(start, slash == path.npos ? path.npos : slash - start);
    if (level.empty() || level == "." || level == "..") return false;
    if (slash == path.npos) return true;
    // After a closing slash start equals the path's size, which substr still allows; the level is
    // then empty, and "a/" is refused like "/a" and "a//b".
    start = slash + 1;
  }
}

struct SideFile {
  uint64_t serial = 0;
  std::vector<StateEntry> entries;  // the side's own record in sides[side]
};

// The checksum is compared before any field is read, then the header, then each entry. The first
// thing that does not fit discards the whole file.
std::optional<SideFile> DecodeSide(std::string_view file, const std::string& identity, int side) {
  if (file.size() < 4) return std::nullopt;
  const std::string_view body = file.substr(0, file.size() - 4);
  if (Reader(file.substr(body.size())).fixed(4) != Crc32(body)) return std::nullopt;
  Reader in(body);
  if (in.bytes(kMagic.size()) != kMagic || in.byte() != kVersion ||
      in.bytes(kIdentityLength) != identity)
    return std::nullopt;
  SideFile decoded;
  decoded.serial = in.fixed(8);
  // Keeps one directory's file, copied into the other, from being taken as that side's own.
  if (in.byte() != side + 1) return std::nullopt;
  const uint64_t count = in.number();
  // Each entry takes at least four bytes: no count can ask for more than the file holds.
  if (in.failed() || count > body.size() / 4) return std::nullopt;
  decoded.entries.reserve(count);
  std::string previous;
  for (uint64_t i = 0; i < count; ++i) {
    const uint64_t shared = in.number();
    const uint64_t restLength = in.number();
    const std::string_view rest = in.bytes(restLength);
    // Must come before the reserve below, which could otherwise be asked for an absurd length. The
    // first entry has no predecessor and so can share nothing.
    if (in.failed() || shared > previous.size()) return std::nullopt;
    StateEntry entry;
    entry.path.reserve(shared + rest.size());
    entry.path.assign(previous, 0, shared).append(rest);
    // Strictly ascending order also rules out a path listed twice.
    if (!IsWalkPath(entry.path) || (i > 0 && !PathBefore(previous, entry.path)))
      return std::nullopt;
    const uint8_t flags = in.byte();
    switch (flags & 3) {
      case 1:
        entry.kind = EntryKind::File;
        break;
      case 2:
        entry.kind = EntryKind::Directory;
        break;
      case 3:
        entry.kind = EntryKind::Link;
        break;
      default:
        return std::nullopt;
    }
    if ((flags & ~(3 | kIdentityKeptFlag)) != 0) return std::nullopt;
    SideRecord& own = entry.sides[side];
    if (entry.kind != EntryKind::Directory) {
      entry.size = in.number();
      own.writeTimeNs = in.time();
    }
    if (flags & kIdentityKeptFlag) {
      own.identityKept = true;
      own.inode = in.number();
      own.changeTimeNs = in.time();
    }
    if (in.failed()) return std::nullopt;
    // Taken before the move, which leaves entry.path unusable.
    previous = entry.path;
    decoded.entries.push_back(std::move(entry));
  }
  if (!in.atEnd()) return std::nullopt;
  return decoded;
}

}  // namespace

// The first differing byte decides. "/" needs its own rule because "." is the smaller byte and
// would put "a.txt" before "a/b". The others compare unsigned, so bytes from 0x80 up sort last
// whatever the sign of char. Equal paths give false.
bool PathBefore(std::string_view a, std::string_view b) {
  const size_t common = std::min(a.size(), b.size());
  for (size_t i = 0; i < common; ++i) {
    if (a[i] == b[i]) continue;
    if (a[i] == '/') return true;
    if (b[i] == '/') return false;
    return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[i]);
  }
  return a.size() < b.size();
}

// The size test makes the index valid, and the slash test keeps "ab/c" from counting as below "a".
// A directory does not lie below itself.
bool LiesBelow(std::string_view path, std::string_view directory) {
  return path.size() > directory.size() && path[directory.size()] == '/' &&
         path.starts_with(directory);
}

std::string MakePairIdentity() {
  static const char kDigits[] = "0123456789abcdef";
  std::random_device source;
  std::string identity;
  while (identity.size() < kIdentityLength) {
    // Each draw of 32 bits gives eight digits, so four draws fill the identity.
    uint32_t random = source();
    for (int i = 0; i < 8 && identity.size() < kIdentityLength; ++i, random >>= 4)
      identity += kDigits[random & 15];
  }
  return identity;
}

std::string StateFileName(const std::string& identity) {
  return std::string(kFilePrefix) + identity;
}

bool IsStateFileName(std::string_view name) {
  if (!name.starts_with(kFilePrefix)) return false;
  const std::string_view identity = name.substr(kFilePrefix.size());
  return identity.size() == kIdentityLength &&
         identity.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

// The caller must pass a 32-digit identity and entries sorted by PathBefore without duplicates;
// neither is checked here, but DecodeSide would refuse the result.
std::string EncodeState(const std::string& identity, const PairState& state, int side) {
  Writer out;
  out.bytes(kMagic);
  out.byte(kVersion);
  out.bytes(identity);
  out.fixed(state.serial, 8);
  out.byte(static_cast<uint8_t>(side + 1));
  out.number(state.entries.size());
  std::string_view previous;
  for (const StateEntry& entry : state.entries) {
    size_t shared = 0;
    // Counted in bytes, not levels: after "docs/a.txt", "docs/b.txt" shares 5 and stores the 5
    // bytes "b.txt".
    while (shared < previous.size() && shared < entry.path.size() &&
           previous[shared] == entry.path[shared])
      ++shared;
    out.number(shared);
    out.number(entry.path.size() - shared);
    out.bytes(std::string_view(entry.path).substr(shared));
    const SideRecord& own = entry.sides[side];
    out.byte(
        static_cast<uint8_t>(KindCode(entry.kind) | (own.identityKept ? kIdentityKeptFlag : 0)));
    if (entry.kind != EntryKind::Directory) {
      out.number(entry.size);
      out.time(own.writeTimeNs);
    }
    if (own.identityKept) {
      out.number(own.inode);
      out.time(own.changeTimeNs);
    }
    previous = entry.path;
  }
  out.fixed(Crc32(out.text()), 4);
  return std::move(out.text());
}

// Decodes the entire file, not just the header, so that a damaged one yields no serial.
std::optional<uint64_t> StateSerial(std::string_view file, const std::string& identity, int side) {
  const std::optional<SideFile> decoded = DecodeSide(file, identity, side);
  if (!decoded) return std::nullopt;
  return decoded->serial;
}

std::optional<PairState> DecodeState(std::string_view first, std::string_view second,
                                     const std::string& identity) {
  std::optional<SideFile> a = DecodeSide(first, identity, 0);
  if (!a) return std::nullopt;
  const std::optional<SideFile> b = DecodeSide(second, identity, 1);
  if (!b || a->serial != b->serial || a->entries.size() != b->entries.size()) return std::nullopt;
  // Both lists are strictly sorted, so equal content means equal positions. Write times, inodes
  // and change times belong to each side and are not compared.
  for (size_t i = 0; i < a->entries.size(); ++i) {
    StateEntry& entry = a->entries[i];
    const StateEntry& other = b->entries[i];
    if (entry.path != other.path || entry.kind != other.kind || entry.size != other.size)
      return std::nullopt;
    entry.sides[1] = other.sides[1];
  }
  return PairState{a->serial, std::move(a->entries)};
}

}  // namespace engine
