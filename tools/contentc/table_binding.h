#pragma once
// The bridge between the compiler's rows and the generated table classes: the table list as the
// schema declares it, and encoding to / decoding from a proto::ReferenceManager. The definitions
// are generated from schema/ at build time.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "table_model.h"

namespace contentc {

// Every table of the root, in field-number order.
const std::vector<TableInfo>& TableInfos();

// The encoded root holding every row of `data`, tables in field-number order.
std::vector<std::uint8_t> EncodeReferenceData(const DataSet& data);

// Decodes a reference-data file. False with `error` set when it does not decode whole.
bool DecodeReferenceData(std::span<const std::uint8_t> bytes, DataSet& data, std::string& error);

}  // namespace contentc
