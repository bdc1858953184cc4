#pragma once
#include <cstdint>
#include <vector>

// Frame sizes shared by the HTTP and TCP transports.
namespace NetMsg {

// A data size kept for the server's side; neither transport uses it.
inline constexpr int32_t MsgDataSize = 65536;
// The HTTP transport's body encoding buffer.
inline constexpr int32_t MsgBufSize = 32768;
// In front of the envelope in a request frame: 4-byte total length and the
// 1-byte envelope length.
inline constexpr int32_t MsgSendHeadSize = 5;
// The 4-byte total length in front of a reply's records; also the least reply
// size worth looking at.
inline constexpr int32_t MsgReceiveHeadSize = 4;
// The envelope encoding buffer; the envelope's length travels in one byte.
inline constexpr int32_t MsgProtoHeadSize = 255;

}  // namespace NetMsg

// A received frame as the TCP transport queues it.
struct Packet {
  int32_t pid = 0;
  int32_t length = 0;
  std::vector<uint8_t> data;
};
