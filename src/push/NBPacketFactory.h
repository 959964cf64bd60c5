/*
 * Gives callers one static method per kind of packet, so that type numbers and flags stay in the
 * source file. A caller takes a packet, sets its body as text, dictionary or array, and passes it
 * on, as NBPubSubModule does with sendPacket. The flags have to be right before sending, because
 * nothing here looks at the packet again.
 */
#pragma once
// Request packets with their message type (and flags) preset; the caller
// sets the body and hands the packet to a module.

#include "NBPacket.h"

// Has static methods only and no fields, so no instance is needed. Each result is a new packet
// owned by the caller.
class NBPacketFactory {
public:
    // The result is not null: a failed allocation throws instead, so callers use the packet
    // without a check.
    static std::shared_ptr<NBPacket> loginPacket();
    static std::shared_ptr<NBPacket> exitLoginPacket();
    // Comes with qos 0x40 preset, as does sendGroupMsgPacket; the other methods leave qos at 0.
    static std::shared_ptr<NBPacket> sendMsgPacket();
    static std::shared_ptr<NBPacket> queryMsgHistoryPacket();
    static std::shared_ptr<NBPacket> queryMsgOfflineListPacket();
    static std::shared_ptr<NBPacket> addFriendPacket();
    static std::shared_ptr<NBPacket> passOrNoFriendPacket();
    static std::shared_ptr<NBPacket> queryFriendWithGroupPacket();
    // Preset with qaType 0x20 rather than 0x00, so it can't stand in for the query packet of the
    // same subject.
    static std::shared_ptr<NBPacket> queryAllFriendResponsePacket();
    static std::shared_ptr<NBPacket> modifyGroupSortPacket();
    static std::shared_ptr<NBPacket> addGroupPacket();
    static std::shared_ptr<NBPacket> deleteGroupPacket();
    static std::shared_ptr<NBPacket> modifyGroupNamePacket();
    static std::shared_ptr<NBPacket> queryAllGroupPacket();
    static std::shared_ptr<NBPacket> queryAllGroupResponsePacket();
    static std::shared_ptr<NBPacket> deleteFriendPacket();
    static std::shared_ptr<NBPacket> modifyFriendGroupPacket();
    static std::shared_ptr<NBPacket> addFriendGroupRelationPacket();
    static std::shared_ptr<NBPacket> deleteFriendGroupRelationPacket();
    static std::shared_ptr<NBPacket> queryFriendApplyRecordPacket();
    static std::shared_ptr<NBPacket> queryAllFriendPacket();
    static std::shared_ptr<NBPacket> queryFriendApplyStatusPacket();
    static std::shared_ptr<NBPacket> shieldFriendMsgPacket();
    static std::shared_ptr<NBPacket> queryFriendApplyListPacket();
    static std::shared_ptr<NBPacket> inviteToJoinGroupPacket();
    static std::shared_ptr<NBPacket> queryMembersOfGroupPacket();
    static std::shared_ptr<NBPacket> sendGroupMsgPacket();
    static std::shared_ptr<NBPacket> queryGroupMsgHistoryPacket();
    static std::shared_ptr<NBPacket> createGroupPacket();
    static std::shared_ptr<NBPacket> queryJoinedGroupsPacket();
    static std::shared_ptr<NBPacket> quitGroupPacket();
    static std::shared_ptr<NBPacket> expelGroupMembersPacket();
    static std::shared_ptr<NBPacket> updateGroupNamePacket();
    static std::shared_ptr<NBPacket> updateGroupRcvStatePacket();
    static std::shared_ptr<NBPacket> queryGroupMsgOfflineListPacket();
    static std::shared_ptr<NBPacket> queryGroupInfoPacket();
    // Its type, 5004, is also the one NBPubSubModule accepts as a realtime message.
    static std::shared_ptr<NBPacket> sendPubPacket();
    static std::shared_ptr<NBPacket> querySubDetailPacket();
    static std::shared_ptr<NBPacket> queryAllSubscribedPacket();
    static std::shared_ptr<NBPacket> systemForceClosePacket();
    static std::shared_ptr<NBPacket> systemUnauthorizedPacket();
    static std::shared_ptr<NBPacket> systemNoticePacket();
    static std::shared_ptr<NBPacket> systemOfflineMessagePacket();
    static std::shared_ptr<NBPacket> systemOfflineMessageRespPacket();
    static std::shared_ptr<NBPacket> systemOfflineMessagePagePacket();
    static std::shared_ptr<NBPacket> systemOfflineMessagePageRespPacket();
};
