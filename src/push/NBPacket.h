#pragma once
// A push frame: header plus an optional JSON body (object or array), plain or
// AES-encrypted. The body has three views (text, dictionary, array); setting
// one decides the other two. A received body is kept as its UTF-8 bytes
// (checked when the frame is cut from the stream) and turned into text, or
// read into a dictionary or array, when that view is first asked for (once,
// from any thread).

#include "NBHeader.h"

#include <QList>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <memory>
#include <mutex>
#include <optional>

class NBPacket : public NBHeader {
public:
    NBPacket() = default;

    // A packet from exactly one frame; null when the data is shorter than a
    // header or its headerLength exceeds its messageLength. A body that does
    // not decrypt or is not UTF-8 leaves the packet without body.
    static std::shared_ptr<NBPacket> packetWithData(const QByteArray& data);
    // The same from a view of exactly one frame, with the body key already
    // read (the reader reads it once for all the frames of a read).
    static std::shared_ptr<NBPacket> packetWithData(QByteArrayView data, const QByteArray& key);
    // The packets of the whole frames at the start of a block, in order.
    static QList<std::shared_ptr<NBPacket>> parsePacketFromData(const QByteArray& data);

    // Makes packets for a reader that cuts many of them: the packets it
    // makes and their bodies (with the bytes, unless long) share blocks,
    // each freed with the last packet (or copy of one) that uses it. A long
    // read then costs a few allocations, not several a frame, and whoever
    // lets go of the packets frees a few blocks instead of every frame's
    // pieces. The packets are the same as packetWithData makes. Used by one
    // thread at a time.
    class Arena {
    public:
        Arena();
        ~Arena();
        Arena(const Arena&) = delete;
        Arena& operator=(const Arena&) = delete;

        // As NBPacket::packetWithData(data, key).
        std::shared_ptr<NBPacket> packetWithData(QByteArrayView data, const QByteArray& key);

        struct Block;   // known to the source file only

    private:
        std::shared_ptr<Block> m_block;   // the one being filled
    };

    // Each setter also sets messageLength (headerLength + UTF-8 body bytes).
    // An empty or null text clears the body and leaves messageLength alone.
    void setMessage(const QString& text);
    void setMessageDict(const std::optional<QVariantMap>& dict);
    void setMessageArray(const std::optional<QVariantList>& array);

    bool hasMessage() const { return bool(m_body); }
    const QString& message() const;
    const std::optional<QVariantMap>& messageDict() const;
    const std::optional<QVariantList>& messageArray() const;

    // The whole frame; the body is encrypted when encryptType is AES.
    QByteArray streamData() const override;
    QString description() const override;

private:
    struct Body;
    // The frame's header read into a new packet, and its plain body bytes
    // (in a buffer the calling thread keeps; empty when there are none or
    // they are not usable text). Null as packetWithData gives null.
    static std::shared_ptr<NBPacket> cut(std::shared_ptr<NBPacket> packet, QByteArrayView data, const QByteArray& key,
                                         QByteArrayView* plain);
    // The body of a cut packet from its plain bytes.
    void setCutBody(QByteArrayView plain);
    void clearBody();
    void setMessageText(const QString& text, const QByteArray& utf8);
    const Body* readBody() const;

    // A body shared by copies of a packet. The body's text and dictionary go
    // as soon as the last packet using it does, even while other bodies of
    // its block are still in use.
    class BodyRef {
    public:
        BodyRef() = default;
        explicit BodyRef(std::shared_ptr<Body> body);
        BodyRef(const BodyRef& other);
        BodyRef(BodyRef&& other) noexcept = default;
        BodyRef& operator=(const BodyRef& other);
        BodyRef& operator=(BodyRef&& other) noexcept;
        ~BodyRef();

        explicit operator bool() const { return bool(m_body); }
        Body* get() const { return m_body.get(); }
        Body* operator->() const { return m_body.get(); }
        void reset();

    private:
        std::shared_ptr<Body> m_body;
    };

    BodyRef m_body;   // the body and its views; shared by copies
};
