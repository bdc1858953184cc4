#pragma once
// The check every fuzz target makes of one message class: decoding arbitrary
// bytes never crashes, a partly filled message is still safe to print,
// whatever decodes libprotobuf decodes too, and it re-encodes to a fixed
// point.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "peer_check.h"
#include "proto/messages.h"

template <class M>
void CheckRoundTrip(std::span<const uint8_t> data, int32_t index, int32_t size) {
  M m;
  bool ok = false;
  try {
    ok = m.Parse(data, index, size);
  } catch (const CodecError&) {
    return;  // a value past the array: the error the callers catch
  }
  std::string dump;
  m.PrintTo(dump);
  if (!ok) return;
  // An accepted message lies inside the array: a read past it would have raised.
  if (size > 0 && (index < 0 || static_cast<size_t>(index) + static_cast<size_t>(size) > data.size())) std::abort();
  const auto mine = size > 0 ? data.subspan(static_cast<size_t>(index), static_cast<size_t>(size))
                             : std::span<const uint8_t>();
  if (!PeerCheck::Get().Accepts(M::kTypeName, mine)) {
    std::fprintf(stderr, "%.*s: accepted here, refused by libprotobuf\n", static_cast<int>(M::kTypeName.size()),
                 M::kTypeName.data());
    std::abort();
  }
  std::vector<uint8_t> once(static_cast<size_t>(m.ByteSize()));
  if (!m.Serialize(once, 0)) std::abort();
  M again;
  if (!again.Parse(once, 0, static_cast<int32_t>(once.size()))) std::abort();
  std::vector<uint8_t> twice(static_cast<size_t>(again.ByteSize()));
  if (!again.Serialize(twice, 0) || twice != once) std::abort();
}

template <class... M>
void CheckRoundTripAll(std::span<const uint8_t> data, int32_t index, int32_t size) {
  (CheckRoundTrip<M>(data, index, size), ...);
}
