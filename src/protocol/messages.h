#pragma once
// Every message class of the game protocol, with the ids they travel under.
#include <cstdint>
#include <memory>

#include "data/codec/proto_message.h"
#include "proto/protocol_account.msg.h"
#include "proto/protocol_battle.msg.h"
#include "proto/protocol_envelope.msg.h"
#include "proto/protocol_player.msg.h"
#include "proto/protocol_resource.msg.h"
#include "proto/protocol_training.msg.h"
#include "proto/protocol_tutorial.msg.h"
#include "proto/protocol_upgrade.msg.h"
#include "protocol/net_msg.h"
#include "protocol/pack_handle.h"
#include "protocol/proto_id.h"

namespace ProtoID {

// A new empty message of the class that travels under `id`, or null for the
// ids that have none (9, 11, 13, 15, 25, 51) and numbers outside the table.
std::unique_ptr<ProtoMessage> NewMessage(int32_t id);

}  // namespace ProtoID
