#pragma once
// libprotobuf's reading of the same bytes, for the rule that whatever our
// classes accept, libprotobuf accepts too. Its message types are built from
// our schema files (a descriptor set protoc writes at build time), so every
// generated class has its counterpart under the same full name.
#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>
#include <google/protobuf/dynamic_message.h>
#include <google/protobuf/stubs/logging.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <span>
#include <string>
#include <string_view>

class PeerCheck {
 public:
  static PeerCheck& Get() {
    static PeerCheck peer;
    return peer;
  }

  // Does libprotobuf accept the bytes as the message type full_name ("proto.X")?
  // Required fields are left out: an enum number outside the enum counts as
  // present for us and as missing for libprotobuf; our classes judge
  // required fields by their own rule.
  bool Accepts(std::string_view full_name, std::span<const uint8_t> bytes) {
    const google::protobuf::Descriptor* d = pool_.FindMessageTypeByName(std::string(full_name));
    if (d == nullptr) Die("no peer type for", full_name);
    std::unique_ptr<google::protobuf::Message> m(factory_.GetPrototype(d)->New());
    return m->ParsePartialFromArray(bytes.data(), static_cast<int>(bytes.size()));
  }

 private:
  PeerCheck() {
    // Its complaints about texts that are not UTF-8 (which it still accepts) would drown the run.
    google::protobuf::SetLogHandler(nullptr);
    std::ifstream in(RAMPARTS_SCHEMA_DESCRIPTORS, std::ios::binary);
    google::protobuf::FileDescriptorSet set;
    if (!in || !set.ParseFromIstream(&in)) Die("cannot read", RAMPARTS_SCHEMA_DESCRIPTORS);
    for (const auto& file : set.file()) {
      if (pool_.BuildFile(file) == nullptr) Die("cannot build", file.name());
    }
  }
  [[noreturn]] static void Die(const char* what, std::string_view name) {
    std::fprintf(stderr, "peer check: %s %.*s\n", what, static_cast<int>(name.size()), name.data());
    std::abort();
  }

  google::protobuf::DescriptorPool pool_;
  google::protobuf::DynamicMessageFactory factory_{&pool_};
};
