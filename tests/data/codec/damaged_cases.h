#pragma once
// Damaged and odd reference-data files (whole files, hex), what our root
// makes of them and what libprotobuf makes of them. Shared by the codec's
// own table test and the peer check, so both sides judge the same bytes.
#include <cstdint>
#include <string>
#include <vector>

namespace damaged {

struct Case {
  const char* name;
  const char* hex;
  bool ok;       // our proto::ReferenceManager accepts the file
  bool peer_ok;  // libprotobuf's peer::Tables accepts it
};

inline const Case kCases[] = {
    {"a row's varint runs past the row's end", "0a02088001", false, false},
    {"the same across two rows", "0a0208800a020801", false, false},
    {"a fixed32 runs past its row", "1a037d00000a020801", false, false},
    {"wire type 6", "0a0508013e1002", false, false},
    {"field number 0", "0a0400050801", false, false},
    {"a tag longer than five bytes", "0a078880808080014d", false, false},
    {"a varint that never ends", "0a0b08ffffffffffffffffffff", false, false},
    {"an unknown group inside a row is skipped whole", "0a0e0805930308e70718f80694031006", true, true},
    {"a text holding a NUL", "12051203610062", true, true},
    // Beyond the reported files.
    {"wire type 7", "0a0308010f", false, false},
    {"an end-group without its start", "0a0408019403", false, false},
    {"a group closed by another field's end", "0a0493039c03", false, false},
    {"a group not closed inside its row", "0a04080193030a020801", false, false},
    {"nested unknown groups", "0a0c93039b0308019c0394031002", true, true},
    {"an unknown group between rows", "930308019403" "0a020801", true, true},
    {"field number 0 at the root", "02000a020801", false, false},
    {"a row length in six bytes", "0a8480808080000801" "1002", false, false},
    {"a row length of 2^32 + 4", "0a84808080100801" "1002", false, false},
    {"a text length of 2^31", "0a0712808080800861", false, false},
    {"a ten-byte varint with stray high bits", "0a0b08ffffffffffffffffff7f", true, true},
    {"a negative id in ten bytes", "0a0b08ffffffffffffffffff01", true, true},
    {"an unknown 64-bit value past its row", "0a03090000" "0a020801", false, false},
    {"an unknown text past its row", "0a0408012a05" "0a020801", false, false},
    {"an empty file", "", true, true},
    // Where we are stricter: libprotobuf drops the bits of a five-byte tag
    // above 32 and reads this as field 1.
    {"a five-byte tag wider than 32 bits", "0a068880808010" "01", false, true},
};

inline std::vector<uint8_t> FromHex(const std::string& hex) {
  std::vector<uint8_t> out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) out.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return out;
}

// A row of one field (id = 1) with `groups` unknown groups nested around
// it, as a LevelReference row on its own.
inline std::vector<uint8_t> NestedGroups(int groups) {
  std::vector<uint8_t> out;
  for (int i = 0; i < groups; ++i) out.insert(out.end(), {0x93, 0x03});  // start of group 50
  out.insert(out.end(), {0x08, 0x01});
  for (int i = 0; i < groups; ++i) out.insert(out.end(), {0x94, 0x03});  // its end
  return out;
}

}  // namespace damaged
