/*
 * Hands a listener the reporting module by reference and the news as a shared model.
 */
#pragma once
// Listeners of the system-notice module. Every operation is optional.

#include <memory>

// Forward declarations are enough for the empty defaults; an override that reads a model must
// include its header.
class NBList;
class NBRange;
class NBResponse;
class NBSystemNoticeModule;

class NBSystemNoticeDelegate {
public:
    virtual ~NBSystemNoticeDelegate() = default;
    virtual void nbSystemNoticeMuduleDidReceiveSystemForceClose(NBSystemNoticeModule&, const std::shared_ptr<NBResponse>&) {}
    virtual void nbSystemNoticeMuduleDidReceiveSystemUnauthorized(NBSystemNoticeModule&, const std::shared_ptr<NBResponse>&) {}
    virtual void nbSystemNoticeMuduleDidReceiveSystemNotice(NBSystemNoticeModule&, const std::shared_ptr<NBResponse>&) {}
    // Carries only two ids and a count; the items themselves come through the list operation
    // below.
    virtual void nbSystemNoticeMuduleDidReceiveSystemOfflineMessage(NBSystemNoticeModule&, const std::shared_ptr<NBRange>&) {}
    // A page of NBSystemOfflineMessage items.
    virtual void nbSystemNoticeMuduleDidReceiveSystemOfflineMessageList(NBSystemNoticeModule&, const std::shared_ptr<NBList>&) {}
};
