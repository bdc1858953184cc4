/*
 * Fills and prints protobuf messages through their descriptors and reflection, so one pair of
 * functions serves all the classes under test. FillRandom walks the fields, takes values from the
 * two helpers and calls itself for list elements. PrintText walks the fields in the same order and
 * turns them into text for comparison. Randomness comes only from the caller's generator, so the
 * same seed and the same order of calls give the same messages.
 */
#include "peer_random.h"

#include <google/protobuf/descriptor.h>

#include <cstdint>
#include <limits>

namespace peer {
namespace {

using google::protobuf::FieldDescriptor;
using google::protobuf::Message;
using google::protobuf::Reflection;

// Edge values, numbers below 1000 and full-width numbers each come up about a third of the time.
// For uint32_t, min() is 0 and -1 becomes max(), so those two edges weigh double.
template <typename T>
T RandomInt(std::mt19937_64& rng) {
  // Edge values are where varint sizes and sign handling go wrong.
  static const T kEdges[] = {0, 1, 127, 128, 16383, 16384, std::numeric_limits<T>::max(),
                             std::numeric_limits<T>::min(), static_cast<T>(-1)};
  if (rng() % 3 == 0) return kEdges[rng() % std::size(kEdges)];
  if (rng() % 2 == 0) return static_cast<T>(rng() % 1000);
  return static_cast<T>(rng());
}

std::string RandomText(std::mt19937_64& rng) {
  static const char* const kPieces[] = {"a", "Z", "0", " ", "_", "塔", "怪物", "金币", "ü", "~"};
  std::string s;
  // Counts pieces, not bytes. A quarter of the texts are empty outright, and the second draw adds
  // another 1 in 16.
  size_t n = rng() % 4 == 0 ? 0 : rng() % 12;
  for (size_t i = 0; i < n; ++i) s += kPieces[rng() % std::size(kPieces)];
  return s;
}

}  // namespace

void FillRandom(Message& msg, std::mt19937_64& rng, int depth) {
  const auto* desc = msg.GetDescriptor();
  const Reflection* refl = msg.GetReflection();
  for (int i = 0; i < desc->field_count(); ++i) {
    const FieldDescriptor* f = desc->field(i);
    if (f->is_repeated()) {
      // Ends the recursion: at depth 3 lists stay empty, and no number is drawn for them.
      size_t n = depth > 2 ? 0 : rng() % 4;
      for (size_t k = 0; k < n; ++k) FillRandom(*refl->AddMessage(&msg, f), rng, depth + 1);
      continue;
    }
    if (!f->is_required() && rng() % 2 == 0) continue;
    switch (f->cpp_type()) {
      case FieldDescriptor::CPPTYPE_INT32: refl->SetInt32(&msg, f, RandomInt<int32_t>(rng)); break;
      case FieldDescriptor::CPPTYPE_INT64: refl->SetInt64(&msg, f, RandomInt<int64_t>(rng)); break;
      case FieldDescriptor::CPPTYPE_UINT32: refl->SetUInt32(&msg, f, RandomInt<uint32_t>(rng)); break;
      case FieldDescriptor::CPPTYPE_BOOL: refl->SetBool(&msg, f, rng() % 2 == 0); break;
      case FieldDescriptor::CPPTYPE_STRING: refl->SetString(&msg, f, RandomText(rng)); break;
      case FieldDescriptor::CPPTYPE_ENUM: {
        const auto* e = f->enum_type();
        // Picks by position among the declared members, so gaps in their numbers do no harm.
        refl->SetEnum(&msg, f, e->value(static_cast<int>(rng() % e->value_count())));
        break;
      }
      default: break;  // the protocol has no other kinds
    }
  }
}

std::string PrintText(const Message& msg) {
  const auto* desc = msg.GetDescriptor();
  const Reflection* refl = msg.GetReflection();
  std::string out;
  for (int i = 0; i < desc->field_count(); ++i) {
    const FieldDescriptor* f = desc->field(i);
    // Written before the presence check, so an absent scalar leaves its name without a line break:
    // a missing and b = 5 give "a: b: 5".
    out += f->name() + ": ";
    if (f->is_repeated()) {
      for (int k = 0; k < refl->FieldSize(msg, f); ++k) out += PrintText(refl->GetRepeatedMessage(msg, f, k));
      out += "\n";
      continue;
    }
    if (!refl->HasField(msg, f)) continue;
    switch (f->cpp_type()) {
      case FieldDescriptor::CPPTYPE_INT32: out += std::to_string(refl->GetInt32(msg, f)); break;
      case FieldDescriptor::CPPTYPE_INT64: out += std::to_string(refl->GetInt64(msg, f)); break;
      case FieldDescriptor::CPPTYPE_UINT32: out += std::to_string(refl->GetUInt32(msg, f)); break;
      case FieldDescriptor::CPPTYPE_BOOL: out += refl->GetBool(msg, f) ? "True" : "False"; break;
      case FieldDescriptor::CPPTYPE_STRING: out += refl->GetString(msg, f); break;
      case FieldDescriptor::CPPTYPE_ENUM: out += refl->GetEnum(msg, f)->name(); break;
      default: break;
    }
    out += "\n";
  }
  return out;
}

}  // namespace peer
