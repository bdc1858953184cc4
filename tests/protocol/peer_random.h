#pragma once
// Random messages of the server's own (libprotobuf) classes, for the peer
// check against our codec.
#include <google/protobuf/message.h>

#include <random>
#include <string>

namespace peer {

// Fills every field of `msg` at random: optional fields present about half
// the time, required ones always, 0 to 3 list elements, integers drawn from
// the whole range with the edge values favoured, enums from their declared
// members, texts of ASCII and Chinese characters (empty ones included).
void FillRandom(google::protobuf::Message& msg, std::mt19937_64& rng, int depth = 0);

// The text our Print() writes for the same values: per field in number
// order "name: ", then for a present scalar its value and a line break, for
// a list each element's own text and then a line break.
std::string PrintText(const google::protobuf::Message& msg);

}  // namespace peer
