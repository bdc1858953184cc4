#pragma once
// Base of every generated message, record and table row, with the stateless
// value readers and writers they are built from. Values live in caller-owned
// byte arrays; every position is checked against the real array and a
// position outside it raises CodecOutOfRange, which the codec never catches.
#include <charconv>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "data/codec/proto_string.h"
#include "data/codec/varint.h"
#include "data/codec/wire_reader.h"
#include "engine/log/log.h"

// Elements decoded into a list come from shared blocks: one allocation
// per block instead of one per element, and only the elements taken are
// ever constructed. Each element's pointer shares ownership of its block,
// so an element outlives the list that read it; each block holds the
// parse's text arena, which the elements' texts point into.
template <class T>
class ElementBlocks {
 public:
  explicit ElementBlocks(TextArena* texts) : texts_(texts) {}

  // Appends a new element to list and returns it; the pointer is built in
  // the list's own slot.
  template <class List>
  T& Add(List& list) {
    if (!block_ || block_->used == block_->capacity) {
      block_ = std::make_shared<Block>(capacity_, texts_);
      // Blocks grow up to about 64 KiB, below the size malloc maps afresh.
      if (capacity_ * 2 * sizeof(T) <= 65536) capacity_ *= 2;
    }
    // Default-initialised: every member has its initialiser, no zeroing first.
    T* e = ::new (static_cast<void*>(block_->items + block_->used)) T;
    ++block_->used;
    list.emplace_back(block_, e);
    return *e;
  }

  // Sizes the next block for the n elements still expected (at most the
  // usual cap) and the list for all of them.
  template <class List>
  void Expect(List& list, size_t n) {
    if (n == 0) return;
    list.reserve(list.size() + n);
    const size_t cap = 65536 / sizeof(T) > 8 ? 65536 / sizeof(T) : 8;
    capacity_ = n < cap ? n : cap;
  }

 private:
  struct Block {
    Block(size_t n, TextArena* texts)
        : capacity(n), items(static_cast<T*>(::operator new(n * sizeof(T), std::align_val_t(alignof(T))))) {
      this->texts.Share(texts);
    }
    Block(const Block&) = delete;
    Block& operator=(const Block&) = delete;
    ~Block() {
      for (size_t i = used; i > 0; --i) items[i - 1].~T();
      ::operator delete(items, std::align_val_t(alignof(T)));
    }
    size_t capacity;
    size_t used = 0;
    T* items;
    TextArenaRef texts;  // released after the elements are gone
  };
  std::shared_ptr<Block> block_;
  size_t capacity_ = 8;
  TextArena* texts_;
};

class ProtoMessage {
 public:
  static constexpr int32_t SIZE_32BIT = 4;
  static constexpr int32_t SIZE_64BIT = 8;
  static constexpr int32_t WIRE_TYPE_VARINT = 0;
  static constexpr int32_t WIRE_TYPE_64BIT = 1;
  static constexpr int32_t WIRE_TYPE_LENGTH = 2;
  static constexpr int32_t WIRE_TYPE_32_BIT = 5;

  ProtoMessage() = default;
  ProtoMessage(const ProtoMessage&) = default;
  ProtoMessage& operator=(const ProtoMessage&) = default;
  virtual ~ProtoMessage() = default;

  // Replaces the contents with what msg_size bytes of buf from index encode.
  virtual bool Parse(std::span<const uint8_t> buf, int32_t index, int32_t msg_size) = 0;
  // Writes the encoding at index; the length is ByteSize().
  virtual bool Serialize(std::span<uint8_t> buf, int32_t index) const = 0;
  virtual int32_t ByteSize() const = 0;
  virtual void Clear() = 0;
  virtual bool IsInitialized() const = 0;
  virtual void Print() const = 0;
  // "proto." and the class name, as parse failures name it.
  virtual std::string_view TypeName() const = 0;

  // --- varint integers -----------------------------------------------------
  [[gnu::always_inline]] static int32_t ReadInt(std::span<const uint8_t> buf, int32_t index, int32_t& read_len) {
    uint64_t v;
    read_len = Varint::Decode(buf, index, v);
    return static_cast<int32_t>(static_cast<uint32_t>(v));
  }
  [[gnu::always_inline]] static int32_t WriteInt(std::span<uint8_t> buf, int32_t index, int32_t val) {
    if (val >= 0) return Varint::Encode32(buf, index, static_cast<uint32_t>(val));
    return Varint::Encode64(buf, index, static_cast<uint64_t>(static_cast<int64_t>(val)));
  }
  [[gnu::always_inline]] static int32_t WriteIntSize(int32_t val) {
    return val >= 0 ? Varint::GetEncode32Size(static_cast<uint32_t>(val)) : 10;
  }

  [[gnu::always_inline]] static uint32_t ReadUInt(std::span<const uint8_t> buf, int32_t index, int32_t& read_len) {
    uint64_t v;
    read_len = Varint::Decode(buf, index, v);
    return static_cast<uint32_t>(v);
  }
  static int32_t WriteUInt(std::span<uint8_t> buf, int32_t index, uint32_t val) {
    return Varint::Encode32(buf, index, val);
  }
  static int32_t WriteUIntSize(uint32_t val) { return Varint::GetEncode32Size(val); }

  [[gnu::always_inline]] static int64_t ReadLong(std::span<const uint8_t> buf, int32_t index, int32_t& read_len) {
    uint64_t v;
    read_len = Varint::Decode(buf, index, v);
    return static_cast<int64_t>(v);
  }
  static int32_t WriteLong(std::span<uint8_t> buf, int32_t index, int64_t val) {
    return Varint::Encode64(buf, index, static_cast<uint64_t>(val));
  }
  static int32_t WriteLongSize(int64_t val) { return Varint::GetEncode64Size(static_cast<uint64_t>(val)); }

  static uint64_t ReadULong(std::span<const uint8_t> buf, int32_t index, int32_t& read_len) {
    uint64_t v;
    read_len = Varint::Decode(buf, index, v);
    return v;
  }
  static int32_t WriteULong(std::span<uint8_t> buf, int32_t index, uint64_t val) {
    return Varint::Encode64(buf, index, val);
  }
  static int32_t WriteULongSize(uint64_t val) { return Varint::GetEncode64Size(val); }

  static int32_t ReadSInt(std::span<const uint8_t> buf, int32_t index, int32_t& read_len) {
    return Varint::Dezigzag32(static_cast<int32_t>(ReadUInt(buf, index, read_len)));
  }
  static int32_t WriteSInt(std::span<uint8_t> buf, int32_t index, int32_t val) {
    return Varint::Encode32(buf, index, static_cast<uint32_t>(Varint::Zigzag32(val)));
  }
  static int32_t WriteSIntSize(int32_t val) {
    return Varint::GetEncode32Size(static_cast<uint32_t>(Varint::Zigzag32(val)));
  }
  static int64_t ReadSLong(std::span<const uint8_t> buf, int32_t index, int32_t& read_len) {
    return Varint::Dezigzag64(static_cast<int64_t>(ReadULong(buf, index, read_len)));
  }
  static int32_t WriteSLong(std::span<uint8_t> buf, int32_t index, int64_t val) {
    return Varint::Encode64(buf, index, static_cast<uint64_t>(Varint::Zigzag64(val)));
  }
  static int32_t WriteSLongSize(int64_t val) {
    return Varint::GetEncode64Size(static_cast<uint64_t>(Varint::Zigzag64(val)));
  }

  // --- fixed width, little-endian -------------------------------------------
  static uint32_t ReadFixed32(std::span<const uint8_t> buf, int32_t index, int32_t& read_len) {
    read_len = SIZE_32BIT;
    return static_cast<uint32_t>(LoadLE(buf, index, SIZE_32BIT));
  }
  static int32_t ReadSFixed32(std::span<const uint8_t> buf, int32_t index, int32_t& read_len) {
    return static_cast<int32_t>(ReadFixed32(buf, index, read_len));
  }
  static int32_t WriteFixed32(std::span<uint8_t> buf, int32_t index, uint32_t val) {
    StoreLE(buf, index, val, SIZE_32BIT);
    return SIZE_32BIT;
  }
  static int32_t WriteSFixed32(std::span<uint8_t> buf, int32_t index, int32_t val) {
    return WriteFixed32(buf, index, static_cast<uint32_t>(val));
  }
  static uint64_t ReadFixed64(std::span<const uint8_t> buf, int32_t index, int32_t& read_len) {
    read_len = SIZE_64BIT;
    return LoadLE(buf, index, SIZE_64BIT);
  }
  static int64_t ReadSFixed64(std::span<const uint8_t> buf, int32_t index, int32_t& read_len) {
    return static_cast<int64_t>(ReadFixed64(buf, index, read_len));
  }
  static int32_t WriteFixed64(std::span<uint8_t> buf, int32_t index, uint64_t val) {
    StoreLE(buf, index, val, SIZE_64BIT);
    return SIZE_64BIT;
  }
  static int32_t WriteSFixed64(std::span<uint8_t> buf, int32_t index, int64_t val) {
    return WriteFixed64(buf, index, static_cast<uint64_t>(val));
  }

  static float ReadFloat(std::span<const uint8_t> buf, int32_t index, int32_t& read_len) {
    const uint32_t bits = ReadFixed32(buf, index, read_len);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
  }
  static int32_t WriteFloat(std::span<uint8_t> buf, int32_t index, float val) {
    uint32_t bits;
    std::memcpy(&bits, &val, sizeof bits);
    return WriteFixed32(buf, index, bits);
  }
  static double ReadDouble(std::span<const uint8_t> buf, int32_t index, int32_t& read_len) {
    const uint64_t bits = ReadFixed64(buf, index, read_len);
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
  }
  static int32_t WriteDouble(std::span<uint8_t> buf, int32_t index, double val) {
    uint64_t bits;
    std::memcpy(&bits, &val, sizeof bits);
    return WriteFixed64(buf, index, bits);
  }

  // --- length-delimited --------------------------------------------------------
  // buf_size: bytes left in the enclosing message from index. A length that
  // does not fit gives no text (nullopt) and leaves read_len alone. Bytes
  // are kept as they came: invalid UTF-8 is not rewritten.
  static std::optional<std::string> ReadString(std::span<const uint8_t> buf, int32_t buf_size,
                                               int32_t index, int32_t& read_len) {
    std::string out;
    if (!ReadStringInto(buf, buf_size, index, read_len, out)) return std::nullopt;
    return out;
  }
  // As ReadString, into an existing string (no text: false, out emptied).
  static bool ReadStringInto(std::span<const uint8_t> buf, int32_t buf_size, int32_t index,
                             int32_t& read_len, std::string& out) {
    int64_t len;
    int32_t p;
    if (!ReadLength(buf, buf_size, index, p, len)) {
      out.clear();
      return false;
    }
    out.assign(reinterpret_cast<const char*>(buf.data()) + index + p, static_cast<size_t>(len));
    read_len = p + static_cast<int32_t>(len);
    return true;
  }
  // buf_size: bytes of the array from index to its end. The length prefix
  // is written before the room check.
  [[gnu::always_inline]] static int32_t WriteString(std::span<uint8_t> buf, int32_t buf_size, int32_t index,
                                                    std::string_view str) {
    const size_t n = str.size();
    // Short texts with room to spare: a one-byte prefix and a copy.
    if (n < 0x80 && index >= 0 && static_cast<int64_t>(buf_size) > static_cast<int64_t>(n) &&
        static_cast<size_t>(index) + 1 + n <= buf.size()) [[likely]] {
      uint8_t* p = buf.data() + index;
      p[0] = static_cast<uint8_t>(n);
      if (n > 0) std::memcpy(p + 1, str.data(), n);
      return static_cast<int32_t>(n) + 1;
    }
    return WriteLengthDelimited(buf, buf_size, index, reinterpret_cast<const uint8_t*>(str.data()),
                                str.size(), "str_len");
  }
  static int32_t WriteStringSize(std::string_view str) { return static_cast<int32_t>(str.size()); }

  static std::optional<std::vector<uint8_t>> ReadBytes(std::span<const uint8_t> buf, int32_t buf_size,
                                                       int32_t index, int32_t& read_len) {
    int64_t len;
    int32_t p;
    if (!ReadLength(buf, buf_size, index, p, len)) return std::nullopt;
    const uint8_t* from = buf.data() + index + p;
    read_len = p + static_cast<int32_t>(len);
    return std::vector<uint8_t>(from, from + len);
  }
  static int32_t WriteBytes(std::span<uint8_t> buf, int32_t buf_size, int32_t index,
                            std::span<const uint8_t> arr) {
    return WriteLengthDelimited(buf, buf_size, index, arr.data(), arr.size(), "arr.Length");
  }

  // Bytes taken by the value of a field this class does not declare. A
  // negative length adds nothing; 64-bit so that no sum can overflow.
  static int64_t GetUnknowFieldValueSize(std::span<const uint8_t> buf, int32_t index, int32_t wire_tag) {
    uint64_t v;
    switch (wire_tag & 7) {
      case WIRE_TYPE_VARINT:
        return Varint::Decode(buf, index, v);
      case WIRE_TYPE_64BIT:
        return SIZE_64BIT;
      case WIRE_TYPE_LENGTH: {
        const int32_t p = Varint::Decode(buf, index, v);
        const int32_t len = static_cast<int32_t>(static_cast<uint32_t>(v));
        return len < 0 ? p : static_cast<int64_t>(p) + len;
      }
      case WIRE_TYPE_32_BIT:
        return SIZE_32BIT;
      default:
        return 0;
    }
  }

  static void PrintBinary(std::span<const uint8_t> buf, int32_t buf_size);
  static void PrintBinary(std::span<const uint8_t> buf) {
    PrintBinary(buf, static_cast<int32_t>(buf.size()));
  }

 protected:
  // Console output for Print(): one line per line break of the dump.
  static void PrintText(std::string_view dump);
  static void SerializeTooSmall();
  static void MissRequired(std::string_view type_name);
  static void AppendValue(std::string& out, int32_t v);
  static void AppendValue(std::string& out, uint32_t v);
  static void AppendValue(std::string& out, int64_t v);
  static void AppendValue(std::string& out, bool v) { out += v ? "True" : "False"; }
  static void AppendValue(std::string& out, float v);
  static void AppendValue(std::string& out, const std::string& v) { out += v; }
  static void AppendValue(std::string& out, const ProtoString& v) { out += v.view(); }
  [[noreturn]] static void ThrowIndex(int32_t i, size_t size);
  [[noreturn]] static void ThrowNullElement();

 private:
  // Length prefix at index and the check that prefix and body fit in
  // buf_size and in the real array.
  static bool ReadLength(std::span<const uint8_t> buf, int32_t buf_size, int32_t index, int32_t& p,
                         int64_t& len) {
    uint64_t v;
    p = Varint::Decode(buf, index, v);
    if (p > buf_size) return false;
    const int32_t l = static_cast<int32_t>(static_cast<uint32_t>(v));
    if (l < 0 || l > buf_size - p) return false;
    len = l;
    if (l > 0) {
      // The whole body lies inside the array, or nothing is read.
      Varint::Load(buf, static_cast<int64_t>(index) + p + l - 1);
    }
    return true;
  }
  static uint64_t LoadLE(std::span<const uint8_t> buf, int32_t index, int n) {
    if (index < 0 || static_cast<uint64_t>(index) + n > buf.size())
      Varint::ThrowOutOfRange(static_cast<int64_t>(index) + n - 1, buf.size());
    uint64_t v = 0;
    for (int i = n - 1; i >= 0; --i) v = (v << 8) | buf[static_cast<size_t>(index) + i];
    return v;
  }
  static void StoreLE(std::span<uint8_t> buf, int32_t index, uint64_t v, int n) {
    if (index < 0 || static_cast<uint64_t>(index) + n > buf.size())
      Varint::ThrowOutOfRange(static_cast<int64_t>(index) + n - 1, buf.size());
    for (int i = 0; i < n; ++i) buf[static_cast<size_t>(index) + i] = static_cast<uint8_t>(v >> (8 * i));
  }
  static int32_t WriteLengthDelimited(std::span<uint8_t> buf, int32_t buf_size, int32_t index,
                                      const uint8_t* data, size_t size, const char* what);
};

// Kept in the header so the generated classes need nothing of the game library.
inline void ProtoMessage::PrintBinary(std::span<const uint8_t> buf, int32_t buf_size) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string line;
  for (int32_t i = 0; i < buf_size; ++i) {
    const uint8_t b = Varint::Load(buf, i);
    line += kHex[b >> 4];
    line += kHex[b & 15];
    line += ' ';
  }
  engine::log::Console(line);
}

inline void ProtoMessage::PrintText(std::string_view dump) {
  while (!dump.empty()) {
    const size_t nl = dump.find('\n');
    if (nl == std::string_view::npos) {
      engine::log::Console(dump);
      return;
    }
    engine::log::Console(dump.substr(0, nl));
    dump.remove_prefix(nl + 1);
  }
}

inline void ProtoMessage::SerializeTooSmall() { engine::log::Console("Serialize error, byte_size > buf_size "); }

inline void ProtoMessage::MissRequired(std::string_view type_name) {
  std::string line(type_name);
  line += " parse error, miss required field";
  engine::log::Console(line);
}

inline void ProtoMessage::AppendValue(std::string& out, int32_t v) { out += std::to_string(v); }
inline void ProtoMessage::AppendValue(std::string& out, uint32_t v) { out += std::to_string(v); }
inline void ProtoMessage::AppendValue(std::string& out, int64_t v) { out += std::to_string(v); }
inline void ProtoMessage::AppendValue(std::string& out, float v) {
  char text[32];
  const auto r = std::to_chars(text, text + sizeof text, v);
  out.append(text, r.ptr);
}

inline void ProtoMessage::ThrowIndex(int32_t i, size_t size) {
  throw CodecOutOfRange("list index " + std::to_string(i) + " outside list of " + std::to_string(size));
}

inline void ProtoMessage::ThrowNullElement() { throw CodecError("a list element must not be null"); }

inline int32_t ProtoMessage::WriteLengthDelimited(std::span<uint8_t> buf, int32_t buf_size, int32_t index,
                                                  const uint8_t* data, size_t size, const char* what) {
  if (size > static_cast<size_t>(INT32_MAX)) throw CodecError("ZORM:WriteString error, value too long");
  const int32_t len = static_cast<int32_t>(size);
  const int32_t p = WriteInt(buf, index, len);
  if (static_cast<int64_t>(buf_size) - p < len) {
    throw CodecError("ZORM:WriteString error, buf_size:" + std::to_string(static_cast<int64_t>(buf_size) - p) +
                     " < " + what + ":" + std::to_string(len));
  }
  if (len > 0) {
    const int64_t at = static_cast<int64_t>(index) + p;
    // The caller's buf_size may promise more than the array holds.
    Varint::Store(buf, at + len - 1, data[len - 1]);
    std::memcpy(buf.data() + at, data, static_cast<size_t>(len));
  }
  return p + len;
}
