#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// A reply handler: the record's id, the transport's session id (already
// updated when this record is a login reply), the record's body in an array
// of its own, and the body's length (the array's length).
using PackHandle = std::function<void(int32_t pid, const std::string& sessionID,
                                      const std::vector<uint8_t>& data, int32_t size)>;
