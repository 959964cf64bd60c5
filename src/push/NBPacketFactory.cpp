/*
 * Builds ready-typed packets from one table of constants. Each factory method passes its message
 * type, qaType and qos to the helper make(), which returns a new packet with those three header
 * values set and no body. The caller then adds a body through one of the NBPacket setters, which
 * also brings messageLength up to date, and sends the packet. No state is kept between calls, so
 * the order of calls does not matter.
 */
#include "NBPacketFactory.h"

namespace {

// Allocates on every call, so a caller can fill in its packet without touching one handed out
// earlier. Only three header values are set here; the rest keep the defaults of a new packet. The
// type must fit 16 bits (at most 65535) and both flags 8 bits, since a larger argument would be
// cut down on the way in.
std::shared_ptr<NBPacket> make(std::uint16_t type, std::uint8_t qaType, std::uint8_t qos) {
    auto packet = std::make_shared<NBPacket>();
    packet->setMessageType(type);
    packet->setQaType(qaType);
    packet->setQosLevel(qos);
    return packet;
}

} // namespace

// The arguments are type, qaType, qos. The last two have the same C++ type, so swapping them still
// compiles and gives a packet with wrong flags.
std::shared_ptr<NBPacket> NBPacketFactory::loginPacket() { return make(1000, 0x00, 0); }
std::shared_ptr<NBPacket> NBPacketFactory::exitLoginPacket() { return make(1002, 0x00, 0); }
// One of the two rows with a qos other than 0: the packet leaves here with type 2000, qaType 0 and
// qos 0x40. The other is type 4004.
std::shared_ptr<NBPacket> NBPacketFactory::sendMsgPacket() { return make(2000, 0x00, 0x40); }
std::shared_ptr<NBPacket> NBPacketFactory::queryMsgHistoryPacket() { return make(2001, 0x00, 0); }
std::shared_ptr<NBPacket> NBPacketFactory::queryMsgOfflineListPacket() { return make(2005, 0x00, 0); }
std::shared_ptr<NBPacket> NBPacketFactory::addFriendPacket() { return make(3000, 0x00, 0); }
std::shared_ptr<NBPacket> NBPacketFactory::passOrNoFriendPacket() { return make(3003, 0x00, 0); }
std::shared_ptr<NBPacket> NBPacketFactory::queryFriendWithGroupPacket() { return make(3005, 0x00, 0); }
// Rows for responses carry qaType 0x20, while the matching request, type 3005 or 3045, carries
// 0x00.
std::shared_ptr<NBPacket> NBPacketFactory::queryAllFriendResponsePacket() { return make(3006, 0x20, 0); }
std::shared_ptr<NBPacket> NBPacketFactory::modifyGroupSortPacket() { return make(3007, 0x00, 0); }
std::shared_ptr<NBPacket> NBPacketFactory::addGroupPacket() { return make(3009, 0x00, 0); }
std::shared_ptr<NBPacket> NBPacketFactory::deleteGroupPacket() { return make(3011, 0x00, 0); }
std::shared_ptr<NBPacket> NBPacketFactory::modifyGroupNamePacket() { return make(3013, 0x00, 0); }
std::shared_ptr<NBPacket> NBPacketFactory::queryAllGroupPacket() { return make(3019, 0x00, 0); }
std::shared_ptr<NBPacket> NBPacketFactory::queryAllGroupResponsePacket() { return make(3020, 0x20, 0); }
std::shared_ptr<NBPacket> NBPacketFactory::deleteFriendPacket() { return make(3030, 0x00, 0); }
std::shared_ptr<NBPacket> NBPacketFactory::modifyFriendGroupPacket() { return make(3038, 0x00, 0); }
std::shared_ptr<NBPacket> NBPacketFactory::addFriendGroupRelationPacket() { return make(3040, 0x00, 0); }
std::shared_ptr<NBPacket> NBPacketFactory::deleteFriendGroupRelationPacket() { return make(3042, 0x00, 0); }
std::shared_ptr<NBPacket> NBPacketFactory::queryFriendApplyRecordPacket() { return make(3043, 0x00, 0); }
std::shared_ptr<NBPacket> NBPacketFactory::queryAllFriendPacket() { return make(3045, 0x00, 0); }
std::shared_ptr<NBPacket> NBPacketFactory::queryFriendApplyStatusPacket() { return make(3047, 0x00, 0); }
std::shared_ptr<NBPacket> NBPacketFactory::shieldFriendMsgPacket() { return make(3049, 0x00, 0); }
std::shared_ptr<NBPacket> NBPacketFactory::queryFriendApplyListPacket() { return make(3050, 0x00, 0); }
std::shared_ptr<NBPacket> NBPacketFactory::inviteToJoinGroupPacket() { return make(4000, 0x00, 0); }
std::shared_ptr<NBPacket> NBPacketFactory::queryMembersOfGroupPacket() { return make(4002, 0x00, 0); }
// Uses the same qos 0x40 as type 2000, so change the two together if they are to stay alike.
std::shared_ptr<NBPacket> NBPacketFactory::sendGroupMsgPacket() { return make(4004, 0x00, 0x40); }
std::shared_ptr<NBPacket> NBPacketFactory::queryGroupMsgHistoryPacket() { return make(4005, 0x00, 0); }
std::shared_ptr<NBPacket> NBPacketFactory::createGroupPacket() { return make(4007, 0x00, 0); }
std::shared_ptr<NBPacket> NBPacketFactory::queryJoinedGroupsPacket() { return make(4009, 0x00, 0); }
std::shared_ptr<NBPacket> NBPacketFactory::quitGroupPacket() { return make(4012, 0x00, 0); }
std::shared_ptr<NBPacket> NBPacketFactory::expelGroupMembersPacket() { return make(4014, 0x00, 0); }
std::shared_ptr<NBPacket> NBPacketFactory::updateGroupNamePacket() { return make(4016, 0x00, 0); }
std::shared_ptr<NBPacket> NBPacketFactory::updateGroupRcvStatePacket() { return make(4018, 0x00, 0); }
std::shared_ptr<NBPacket> NBPacketFactory::queryGroupMsgOfflineListPacket() { return make(4032, 0x00, 0); }
std::shared_ptr<NBPacket> NBPacketFactory::queryGroupInfoPacket() { return make(4034, 0x00, 0); }
// NBPubSubModule also compares incoming packets with the literal 5004, so a change of this number
// has to be made there too.
std::shared_ptr<NBPacket> NBPacketFactory::sendPubPacket() { return make(5004, 0x00, 0); }
std::shared_ptr<NBPacket> NBPacketFactory::querySubDetailPacket() { return make(5006, 0x00, 0); }
std::shared_ptr<NBPacket> NBPacketFactory::queryAllSubscribedPacket() { return make(5016, 0x00, 0); }
// In the 9000 group the qaType differs by row: 9003 and 9005 have 0x00, the other five 0x20.
std::shared_ptr<NBPacket> NBPacketFactory::systemForceClosePacket() { return make(9000, 0x20, 0); }
std::shared_ptr<NBPacket> NBPacketFactory::systemUnauthorizedPacket() { return make(9001, 0x20, 0); }
std::shared_ptr<NBPacket> NBPacketFactory::systemNoticePacket() { return make(9002, 0x20, 0); }
std::shared_ptr<NBPacket> NBPacketFactory::systemOfflineMessagePacket() { return make(9003, 0x00, 0); }
std::shared_ptr<NBPacket> NBPacketFactory::systemOfflineMessageRespPacket() { return make(9004, 0x20, 0); }
std::shared_ptr<NBPacket> NBPacketFactory::systemOfflineMessagePagePacket() { return make(9005, 0x00, 0); }
std::shared_ptr<NBPacket> NBPacketFactory::systemOfflineMessagePageRespPacket() { return make(9006, 0x20, 0); }
