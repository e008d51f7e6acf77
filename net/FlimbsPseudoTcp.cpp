/*
 * Carries messages reliably, and in order where asked, over a datagram stream that may lose or
 * reorder them. Send queues a message; Flush, run by Update, packs due messages as records into
 * one datagram and remembers which ids it carried. OnDatagram checks and unpacks what arrives,
 * buffers data records by id for Receive, and uses the peer's acknowledgements to release queued
 * messages. A peer's disconnect or reset is only flagged there; the next Update that checks the
 * peer closes the stream. Without regular Update calls nothing is sent, repeated or timed out.
 */
#include "net/FlimbsPseudoTcp.h"

#include "app/Log.h"
#include "app/Md5.h"
#include "net/SecureRandom.h"
#include "net/SequenceNumbers.h"

#include <algorithm>
#include <cstring>
#include <zlib.h>

namespace {

constexpr int kPacketRoom = 65535;
constexpr int kStagingRoom = 65523; // the staging buffer's limit for records
constexpr int kRawPayloadLimit = 32;
// Least time in milliseconds between two sends of the same message.
constexpr int kGapMs = 16;
constexpr int kFirstRepeats = 5;
constexpr int kMaxSends = 25;
constexpr uint32_t kMaxRto = 500;
constexpr int kRecordHeader = 4;
constexpr int kCtrlLength = 12;
constexpr int kAckLength = 8;

// 1000 divides down to 1 and counts; 30 stops at 3 and 0 stays 0, so neither does.
bool IsPowerOfTen(uint32_t value)
{
    while (value >= 10 && value % 10 == 0)
        value /= 10;
    return value == 1;
}

// These helpers fix the wire order as little-endian, whatever the host's byte order or the
// pointer's alignment.
uint16_t Read16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
uint32_t Read32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
void Write16(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
void Write32(uint8_t* p, uint32_t v)
{
    Write16(p, v);
    Write16(p + 2, v >> 16);
}

int MessageLength(const uint8_t* message) { return Read16(message + 2); }

} // namespace

// Hashes the first ten header bytes, two zero bytes in the word's own place, and the key, so
// sender and receiver feed in the same input. One digest byte becomes the high half of the result:
// 0xAB gives 0xAB00.
uint16_t PseudoTcpCheckWord(const uint8_t* header12, uint32_t connectionKey)
{
    uint8_t input[16];
    std::memcpy(input, header12, 10);
    input[10] = input[11] = 0;
    Write32(input + 12, connectionKey);
    const Md5Digest digest = Md5Of(input, sizeof input);
    return uint16_t(digest[3] << 8);
}

FlimbsPseudoTcp::FlimbsPseudoTcp(IFlimbsUdpStream* datagrams)
    : datagrams_(datagrams), staging_(new uint8_t[kBufferSize]), packet_(new uint8_t[kBufferSize]),
      deflate_(std::make_unique<z_stream_s>()), inflate_(std::make_unique<z_stream_s>()), clock_(DefaultNetClock())
{
    *deflate_ = {};
    *inflate_ = {};
    // A random start makes it unlikely that a new stream's numbers fall within the range a peer
    // still expects from an earlier one.
    nextDatagram_ = firstDatagram_ = uint32_t(SecureRandom64());
    deflateInit(deflate_.get(), Z_DEFAULT_COMPRESSION);
    inflateInit(inflate_.get());
    if (datagrams_)
        receivedConnection_ = datagrams_->SignalReceived.connect(
            [this](const uint8_t* data, int length) { OnDatagram(data, length); });
}

FlimbsPseudoTcp::~FlimbsPseudoTcp()
{
    // The peer still hears the disconnect; no slot runs while this object goes away.
    SignalClosed.disconnect_all_slots();
    SignalConnected.disconnect_all_slots();
    // Comes before deflateEnd because the last flush may still use the compressor.
    Close();
    receivedConnection_.disconnect();
    deflateEnd(deflate_.get());
    inflateEnd(inflate_.get());
}

// Afterwards no datagram arrives and Update and Flush return at once; Close still closes and
// signals, but its disconnect is not sent.
void FlimbsPseudoTcp::DetachDatagramStream()
{
    receivedConnection_.disconnect();
    datagrams_ = nullptr;
}

// The send count of the lowest queued id, or -1 when nothing waits.
int FlimbsPseudoTcp::OldestSendCount() const
{
    return sendQueue_.empty() ? -1 : sendQueue_.begin()->second.sendCount;
}

// The wait grows with each send. With a smoothed round trip of 100 ms it is 30 ms after the first
// send, 150 after the fifth, 480 after the sixteenth, and 500 from the seventeenth on.
uint32_t FlimbsPseudoTcp::RetransmitTimeout(int sendCount) const
{
    const double rto = (sendCount / 5.0) * (smoothedRtt_ * 1.5);
    // Compared as a double: a huge round trip must not overflow the conversion.
    if (!(rto < double(kMaxRto)))
        return kMaxRto;
    return rto > 0.0 ? uint32_t(rto) : 0u;
}

void FlimbsPseudoTcp::Queue(const uint8_t* message, int length)
{
    QueuedEntry entry;
    entry.id = nextMessageId_++;
    entry.order = nextOrderToAssign_;
    // An unordered message shares the number of the next ordered one. Queued as ordered,
    // unordered, ordered, three messages get the orders n, n+1 and n+1, so the receiver can pass
    // over a missing middle one.
    if (!(message[4] & kUnordered))
        ++nextOrderToAssign_;
    entry.message.assign(message, message + length);
    queuedBytes_ += uint32_t(length);
    const uint32_t id = entry.id;
    sendQueue_.emplace(id, std::move(entry));
}

// True means queued; the message goes out with a later Flush. The length is read from the
// message's own header, so the caller's memory must hold that many bytes.
bool FlimbsPseudoTcp::Send(const void* message)
{
    if (state_ != kConnected || !message)
        return false;
    const auto* bytes = static_cast<const uint8_t*>(message);
    const int length = MessageLength(bytes);
    if (length < kMinMessageLength || length > kMaxMessageLength) {
        // A longer message never fits a datagram and would hold back everything behind it.
        WriteLog("PseudoTcp: refused a message of %d bytes (command %d)\n", length, bytes[0]);
        return false;
    }
    if ((bytes[4] & kUnreliable) && !(bytes[4] & kUnordered)) {
        // Its order number would stall delivery for good if the one datagram were lost.
        WriteLog("PseudoTcp: refused an unreliable ordered message (command %d)\n", bytes[0]);
        return false;
    }
    Queue(bytes, length);
    return true;
}

void FlimbsPseudoTcp::DropImpossibleCandidates()
{
    // Ids rise by at least one per order number, so the lowest buffered record can never be
    // delivered when its order number lies behind the next to deliver, or further ahead than
    // its id: it is forged or garbled and would stall delivery for good.
    while (!receiveBuffer_.empty()) {
        auto candidate = receiveBuffer_.begin();
        // Signed differences stay right when the counters wrap. With id 10 and order 5 expected
        // next, record 12 may carry order 5, 6 or 7; 4 or 8 gets it dropped.
        const int32_t orderAhead = int32_t(candidate->second.order - nextOrderToDeliver_);
        const int32_t idAhead = int32_t(candidate->first - nextExpectedId_);
        if (orderAhead >= 0 && orderAhead <= idAhead)
            return;
        WriteLog("PseudoTcp %s: dropped record %u with the impossible order number %u\n", name_.c_str(),
                 candidate->first, candidate->second.order);
        bufferedBytes_ -= uint32_t(candidate->second.message.size());
        receiveBuffer_.erase(candidate);
    }
}

bool FlimbsPseudoTcp::Receive(void* buffer, int capacity)
{
    DropImpossibleCandidates();
    if (receiveBuffer_.empty())
        return false;
    auto candidate = receiveBuffer_.begin();
    ReceivedEntry& entry = candidate->second;
    const int length = int(entry.message.size());
    // The message stays buffered, so the caller can try again with a larger buffer.
    if (capacity < length)
        return false;
    // A matching order number is enough even when lower ids are missing: an ordered message among
    // those would have raised this record's number, so they can only be unordered ones or
    // controls.
    if (entry.order == nextOrderToDeliver_) {
        std::memcpy(buffer, entry.message.data(), size_t(length));
        if (!(entry.message[4] & kUnordered))
            ++nextOrderToDeliver_;
        // Ids passed over here count as delivered: the next header acknowledges them, and a record
        // that turns up late under one is treated as a duplicate.
        nextExpectedId_ = entry.id + 1;
        bufferedBytes_ -= uint32_t(length);
        receiveBuffer_.erase(candidate);
        stats_.stallStart = 0;
        return true;
    }
    const uint32_t now = clock_();
    // The oldest record waits for an earlier ordered message. A start of 0 means no stall, hence
    // the 1 when the clock reads 0. Each further call adds just the time since the previous one,
    // so the total does not count a span twice.
    if (stats_.stallStart == 0) {
        stats_.stallStart = now ? now : 1;
        stats_.lastStallTick = now;
    } else {
        stats_.stallTotal += now - stats_.lastStallTick;
        stats_.longestStall = std::max(stats_.longestStall, now - stats_.stallStart);
        stats_.lastStallTick = now;
    }
    return false;
}

bool FlimbsPseudoTcp::Connect()
{
    if (state_ != kIdle)
        return false;
    StartConnect(false);
    return true;
}

// The opening side sends a bare connect and is connected once one of its datagrams is
// acknowledged. The answering side sends a random secret and is connected when that secret comes
// back, which shows that the peer receives what is sent to it.
void FlimbsPseudoTcp::StartConnect(bool answering)
{
    if (answering) {
        secret_ = SecureRandom64();
        awaitingEcho_ = true;
        QueueControl(kCtrlConnect, &secret_);
    } else {
        QueueControl(kCtrlConnect, nullptr);
    }
    state_ = kConnecting;
}

void FlimbsPseudoTcp::QueueControl(uint32_t action, const uint64_t* secret)
{
    // Controls are handled on arrival instead of passing through Receive. An ordered one would use
    // up an order number for which the peer's delivery would then wait.
    uint8_t ctrl[kCtrlSecretLength] = {kNetInfoCtrl, 0, 0, 0, kUnordered};
    const int length = secret ? kCtrlSecretLength : kCtrlLength;
    ctrl[2] = uint8_t(length);
    Write32(ctrl + 8, action);
    if (secret) {
        Write32(ctrl + 12, uint32_t(*secret));
        Write32(ctrl + 16, uint32_t(*secret >> 32));
    }
    Queue(ctrl, length);
}

void FlimbsPseudoTcp::HandleControl(const uint8_t* message, int length)
{
    // Callers have checked that the message reaches the end of the action; the fields behind it
    // are read only after a length test.
    const uint32_t action = Read32(message + 8);
    const bool withSecret = length >= kCtrlSecretLength;
    const uint64_t secret = withSecret ? Read32(message + 12) | uint64_t(Read32(message + 16)) << 32 : 0;
    if (action == kCtrlDisconnect) {
        // Flagged rather than closed here, because closing clears the receive buffer; until the
        // next checking Update the application can still take what has arrived.
        if (disconnectTrusted_)
            peerDisconnected_ = true;
    } else if (action == kCtrlConnect) {
        if (state_ == kIdle) {
            StartConnect(true);
        } else if (withSecret && !awaitingEcho_ && state_ != kClosed && echoes_ < kMaxEchoes &&
                   (echoes_ == 0 || secret != echoed_)) {
            // The answer to this side's connect: its secret goes back (reliably), once for
            // each secret, a few at most (a forged answer cannot hide the real one).
            ++echoes_;
            echoed_ = secret;
            QueueControl(kCtrlEcho, &secret);
        }
    } else if (action == kCtrlReset) {
        if ((state_ == kConnected || state_ == kConnecting) && length >= kCtrlResetLength) {
            // The reset names the datagram it answers, which must be among the last ones sent.
            // With 100 as the next number, 99 gives 0 and passes, while 100 itself wraps to a huge
            // value and fails.
            const uint32_t answered = ExtendSeq16(Read16(message + 12), nextDatagram_);
            if (uint32_t(nextDatagram_ - answered - 1) < kDisconnectWindow)
                peerReset_ = true;
        }
    } else if (action == kCtrlEcho) {
        if (awaitingEcho_ && state_ == kConnecting && withSecret && secret == secret_) {
            awaitingEcho_ = false;
            state_ = kConnected;
            // The signal waits until OnDatagram has finished with the datagram.
            connectedPending_ = true;
        }
    }
}

void FlimbsPseudoTcp::Close()
{
    if (state_ == kClosed)
        return;
    if (state_ == kConnected) {
        // Gets a single flush: CloseWith then empties the queue, so the disconnect is not
        // repeated.
        QueueControl(kCtrlDisconnect, nullptr);
        Flush();
    }
    CloseWith(TCR_USER);
}

void FlimbsPseudoTcp::ClearSendSide()
{
    sendQueue_.clear();
    inFlight_.clear();
    queuedBytes_ = 0;
}

void FlimbsPseudoTcp::CloseWith(PseudoTcpCloseResult reason)
{
    if (state_ == kClosed)
        return;
    state_ = kClosed;
    connectedPending_ = false;
    ClearSendSide();
    receiveBuffer_.clear();
    bufferedBytes_ = 0;
    // Emitted after the state is cleared, so a slot sees a closed, empty stream. The test at the
    // top keeps a second close from signalling again.
    SignalClosed(reason);
}

// With checkPeer false the stream goes on sending, while a flagged disconnect, a reset or a
// timeout waits for a later call.
void FlimbsPseudoTcp::Update(bool checkPeer)
{
    if (!datagrams_)
        return;
    if (checkPeer) {
        if (peerDisconnected_) {
            CloseWith(TCR_PEER_DISCONNECT);
            return;
        }
        if (peerReset_) {
            CloseWith(TCR_PEER_RESET);
            return;
        }
        // The oldest message has gone out 26 times without being acknowledged.
        if (!sendQueue_.empty() && sendQueue_.begin()->second.sendCount > kMaxSends) {
            CloseWith(TCR_LOST_CONNECTION);
            return;
        }
    }
    Flush();
}

// Erases the entry, so a loop over the queue passes it++ to have stepped off it first.
void FlimbsPseudoTcp::Release(std::map<uint32_t, QueuedEntry>::iterator entry)
{
    queuedBytes_ -= uint32_t(entry->second.message.size());
    sendQueue_.erase(entry);
}

// Sends at most one datagram per call; what does not fit stays queued for the next one.
void FlimbsPseudoTcp::Flush()
{
    if (!datagrams_)
        return;
    const uint32_t now = clock_();
    uint8_t* const staging = staging_.get();
    uint8_t* const payload = packet_.get() + kHeaderSize;
    z_stream_s& z = *deflate_;
    z.next_out = payload;
    z.avail_out = kPacketRoom;
    int staged = 0;
    int compressed = 0;
    int lastResult = Z_STREAM_END;
    DatagramRecord record;

    bool packing = true;
    // Lowest ids first, the passes take messages not yet sent, then those whose timeout has run
    // out, then any sent fewer than five times, which fills spare room with early repeats. A
    // message packed in one pass has its gap tick at now, so the gap test keeps it out of the
    // later ones.
    for (int pass = 1; pass <= 3 && packing; ++pass) {
        for (auto it = sendQueue_.begin(); it != sendQueue_.end();) {
            QueuedEntry& entry = it->second;
            const bool sent = entry.sendCount > 0;
            if (sent && now - entry.gapTick < uint32_t(kGapMs)) {
                ++it;
                continue;
            }
            bool take = false;
            if (pass == 1)
                take = !sent;
            else if (pass == 2)
                take = sent && now - entry.lastSend > RetransmitTimeout(entry.sendCount);
            else
                take = entry.sendCount < kFirstRepeats;
            if (!take) {
                ++it;
                continue;
            }
            const int length = int(entry.message.size());
            const int recordSize = length + kRecordHeader;
            // Reckons that a record deflates to about a third: one of 300 bytes needs 100 left in
            // the budget. The first record that does not fit ends packing altogether, so smaller
            // later messages do not overtake it.
            if (kStagingRoom - staged < recordSize || (kPayloadBudget - kHeaderSize) - compressed < recordSize / 3) {
                packing = false;
                break;
            }
            uint8_t* out = staging + staged;
            // Only the low 16 bits of both counters travel; the receiver widens them around the
            // values it expects.
            Write16(out, entry.id);
            Write16(out + 2, entry.order);
            std::memcpy(out + kRecordHeader, entry.message.data(), size_t(length));
            staged += recordSize;
            // While the raw records fit the budget nothing is deflated. The first record beyond it
            // sends the whole staging buffer through the compressor, and each later one is added
            // by itself. The sync flush pushes out all pending output, so compressed is the true
            // size for the next room test.
            if (staged > kPayloadBudget) {
                if (compressed == 0) {
                    z.next_in = staging;
                    z.avail_in = uInt(staged);
                } else {
                    z.next_in = out;
                    z.avail_in = uInt(recordSize);
                }
                lastResult = deflate(&z, Z_SYNC_FLUSH);
                compressed = kPacketRoom - int(z.avail_out);
            }
            // Leaves the queue once packed, whether or not the send succeeds, and is not noted in
            // the datagram's record, so it goes out at most once.
            if (entry.message[4] & kUnreliable) {
                Release(it++);
                continue;
            }
            ++entry.sendCount;
            entry.lastSend = entry.gapTick = now;
            record.ids.push_back(entry.id);
            ++it;
        }
    }

    // Payloads of up to 32 bytes travel raw; larger ones not deflated during packing are deflated
    // here in one go.
    if (staged > kRawPayloadLimit && compressed == 0) {
        z.next_in = staging;
        z.avail_in = uInt(staged);
        lastResult = deflate(&z, Z_FINISH);
        compressed = kPacketRoom - int(z.avail_out);
    }
    // After sync flushes the stream still lacks its end, and the receiver discards a payload whose
    // inflate does not reach Z_STREAM_END.
    if (lastResult != Z_STREAM_END) {
        z.avail_in = 0;
        lastResult = deflate(&z, Z_FINISH);
        compressed = kPacketRoom - int(z.avail_out);
    }
    // A stream that took and gave nothing is as a reset leaves it (the reset clears the
    // compressor's tables: most flushes send nothing).
    if (z.total_in != 0 || z.total_out != 0)
        deflateReset(&z);

    if (staged == 0) {
        // Checked when no message was due: more than 25 failed sends in a row close the stream,
        // and a single success sets the count back to 0.
        if (stats_.sendFailuresInRow > uint32_t(kMaxSends))
            CloseWith(TCR_SEND_FAILED);
        return;
    }
    bool deflated = compressed > 0;
    if (deflated && lastResult != Z_STREAM_END) {
        // Cannot happen within the room test; the records then travel raw.
        WriteLog("PseudoTcp: deflate did not finish (%d); sending raw\n", lastResult);
        deflated = false;
    }
    int payloadLength = compressed;
    if (!deflated) {
        std::memcpy(payload, staging, size_t(staged));
        payloadLength = staged;
    }
    uint8_t* header = packet_.get();
    Write16(header, nextDatagram_);
    // Acknowledges what Receive has handed out, not what is merely buffered.
    Write16(header + 2, nextExpectedId_ - 1);
    // The time travels in rounded 10 ms steps: 1234 ms is stamped 123 and 1235 ms is 124. The
    // peer's newest stamp is echoed beside it, with 0 when none has come.
    Write16(header + 4, (now + 5) / 10);
    Write16(header + 6, havePeerSendTime_ ? peerSendTime_ : 0);
    Write16(header + 8, deflated ? 1 : 0);
    Write16(header + 10, 0);
    Write16(header + 10, PseudoTcpCheckWord(header, connectionKey_));

    const int length = kHeaderSize + payloadLength;
    const int result = datagrams_->Send(header, length);
    if (result != length) {
        ++stats_.sendFailures;
        ++stats_.sendFailuresInRow;
        return; // the entries keep their counts; the number is reused
    }
    stats_.bytesSent += uint64_t(length);
    stats_.sendFailuresInRow = 0;
    record.number = nextDatagram_++;
    // A datagram that carried only unreliable messages has nothing to release, so its
    // acknowledgement need not be matched.
    if (!record.ids.empty())
        inFlight_.emplace(record.number, std::move(record));
}

void FlimbsPseudoTcp::OnDatagram(const uint8_t* data, int length)
{
    if (state_ == kClosed || !data || length < kHeaderSize)
        return;
    const uint16_t check = Read16(data + 10);
    if (check != PseudoTcpCheckWord(data, connectionKey_))
        return;
    const uint16_t number = Read16(data);
    // Kept for HandleRecord, whose reset must name the datagram it answers.
    currentDatagram_ = number;
    const uint16_t cumulative = Read16(data + 2);
    const uint16_t sendTime = Read16(data + 4);
    const uint16_t echoedTime = Read16(data + 6);
    if (state_ == kConnected && !InSequence(number, cumulative)) {
        // A peer that dropped the connection answers from a new stream, out of sequence.
        TakeReset(data, length);
        ++droppedDatagrams_;
        if (IsPowerOfTen(droppedDatagrams_)) // so that a flood cannot fill the log
            WriteLog("PseudoTcp %s: dropped %u datagrams out of sequence (number %u, acknowledgement %u)\n",
                     name_.c_str(), droppedDatagrams_, number, cumulative);
        return;
    }
    // A connected peer's disconnect comes in the datagram right after its last ones; one
    // with any other number is not taken as the peer leaving.
    // and acknowledges at least what the peer acknowledged before.
    const uint32_t acknowledged = ExtendSeq16(cumulative, nextMessageId_ - 1);
    const bool ackKeptUp = int32_t(acknowledged - peerAcknowledged_) >= 0;
    // Worked out before NotePeerDatagram moves the newest number, or the datagram would be
    // compared with itself.
    disconnectTrusted_ = state_ != kConnected || !havePeerDatagram_ ||
                         (uint32_t(ExtendSeq16(number, peerDatagram_) - peerDatagram_ - 1) < kDisconnectWindow &&
                          ackKeptUp);
    // A datagram overtaken by a newer one may acknowledge less. Its records are still handled, but
    // it does not move the marks kept for the peer.
    if (ackKeptUp) {
        peerAcknowledged_ = acknowledged;
        NotePeerDatagram(number);
    }

    const uint8_t* records = data + kHeaderSize;
    int available = length - kHeaderSize;
    if (data[8] & 1) {
        z_stream_s& z = *inflate_;
        z.next_in = const_cast<uint8_t*>(records);
        z.avail_in = uInt(available);
        // The records are then read straight from packet_, which Flush also writes. Handling a
        // record must therefore queue its replies and not flush.
        z.next_out = packet_.get();
        z.avail_out = kPacketRoom;
        const int result = inflate(&z, Z_FINISH);
        // A payload that is cut short, damaged or too large counts as empty; the header's
        // acknowledgement and times are still used.
        available = result == Z_STREAM_END ? kPacketRoom - int(z.avail_out) : 0;
        records = packet_.get();
        inflateReset(&z);
    }

    bool acknowledge = false;
    bool refused = false;
    int offset = 0;
    while (available - offset >= 10) {
        const uint8_t* record = records + offset;
        const int messageLength = MessageLength(record + kRecordHeader);
        if (messageLength < kMinMessageLength) {
            WriteLog("PseudoTcp: dropped a record of length %d\n", messageLength);
            break; // the rest of the payload cannot be framed
        }
        const int recordLength = messageLength + kRecordHeader;
        if (available - offset < recordLength)
            break;
        acknowledge |= HandleRecord(record, recordLength, refused);
        offset += recordLength;
        if (state_ == kClosed)
            return;
    }
    // A datagram with a record refused for room is not acknowledged at all, so its sender
    // repeats every record in it.
    if (acknowledge && !refused) {
        // Unreliable, so it is not repeated: if it is lost, the peer sends its records again and
        // they are answered anew.
        uint8_t ack[kAckLength] = {kNetInfoAck, 0, kAckLength, 0, kUnordered | kUnreliable, 0};
        Write16(ack + 6, number);
        Queue(ack, kAckLength);
    }
    HandleCumulativeAck(cumulative);
    UpdateTiming(sendTime, echoedTime);
    if (connectedPending_) {
        connectedPending_ = false;
        SignalConnected(); // last: a slot may delete this stream
    }
}

// Searches an out-of-sequence datagram for resets and ignores its other records. HandleControl
// still tests which datagram the reset answers.
void FlimbsPseudoTcp::TakeReset(const uint8_t* data, int length)
{
    if (data[8] & 1)
        return; // a reset travels raw
    int offset = kHeaderSize;
    while (length - offset >= kRecordHeader + kCtrlResetLength) {
        const uint8_t* message = data + offset + kRecordHeader;
        const int messageLength = MessageLength(message);
        if (messageLength < kMinMessageLength || length - offset < messageLength + kRecordHeader)
            return;
        if (message[0] == kNetInfoCtrl && messageLength >= kCtrlResetLength && Read32(message + 8) == kCtrlReset)
            HandleControl(message, messageLength);
        offset += messageLength + kRecordHeader;
    }
}

bool FlimbsPseudoTcp::InSequence(uint16_t number, uint16_t cumulative) const
{
    // The first datagram has no predecessor to be measured against, so just its acknowledgement is
    // tested.
    if (havePeerDatagram_) {
        const int32_t distance = int32_t(ExtendSeq16(number, peerDatagram_) - peerDatagram_);
        if (distance < -int32_t(kDatagramsBehind) || distance > int32_t(kDatagramsAhead))
            return false;
    }
    // The peer acknowledges at most what was sent.
    const uint32_t lastSent = nextMessageId_ - 1;
    // With 50 as the last id sent, an acknowledgement of 50 passes and 51 does not.
    return int32_t(ExtendSeq16(cumulative, lastSent) - lastSent) <= 0;
}

void FlimbsPseudoTcp::NotePeerDatagram(uint16_t number)
{
    if (!havePeerDatagram_) {
        peerDatagram_ = lastJump_ = number;
        havePeerDatagram_ = true;
        return;
    }
    // Called for datagrams whose acknowledgement kept up with the peer's earlier ones. The
    // newest number moves on in small steps; after a jump (datagrams lost in an outage) only
    // once a second datagram follows the first closely, which forged ones hardly do.
    const uint32_t widened = ExtendSeq16(number, peerDatagram_);
    const auto follows = [widened](uint32_t previous) {
        return uint32_t(widened - previous - 1) < kDisconnectWindow;
    };
    // With 100 as the newest, a jump to 900 beyond the window only sets lastJump_; 901 then
    // follows that and becomes the newest. A repeated number wraps to a huge difference and
    // follows nothing.
    if (follows(peerDatagram_) || follows(lastJump_))
        peerDatagram_ = widened;
    lastJump_ = widened;
}

// Returns true when the record calls for an acknowledgement of its datagram. Setting refused
// withholds that acknowledgement, whatever the other records returned.
bool FlimbsPseudoTcp::HandleRecord(const uint8_t* record, int recordLength, bool& refused)
{
    const uint8_t* message = record + kRecordHeader;
    const int messageLength = recordLength - kRecordHeader;
    const uint8_t command = message[0];
    if (command == kNetInfoCtrl) {
        if (messageLength < kCtrlLength)
            return false;
        HandleControl(message, messageLength);
        return !(message[4] & kUnreliable);
    }
    if (command == kNetInfoAck) {
        if (messageLength >= kAckLength)
            HandleAckMessage(Read16(message + 6));
        // Acknowledging an acknowledgement would keep both sides answering each other without end.
        return false;
    }
    if (state_ == kIdle && !resetSent_) {
        // A data record for a connection this side does not have.
        resetSent_ = true;
        // Queued once per stream, however many stray records arrive, and sent by the next Flush.
        uint8_t reset[kCtrlResetLength] = {kNetInfoCtrl, 0, kCtrlResetLength, 0, kUnordered | kUnreliable};
        Write32(reset + 8, kCtrlReset);
        Write16(reset + 12, currentDatagram_);
        Queue(reset, kCtrlResetLength);
    }
    if (state_ != kConnected)
        return false;
    const uint32_t id = ExtendSeq16(Read16(record), nextExpectedId_);
    // Each outgoing header already acknowledges delivered ids, so an explicit acknowledgement is
    // asked for only when nothing is queued that would carry a header to the peer.
    if (int32_t(id - nextExpectedId_) < 0)
        return sendQueue_.empty(); // a duplicate of a delivered message
    if (id - nextExpectedId_ >= kIdsAhead)
        return false; // no peer runs this far ahead: forged or garbled
    // Already waiting in the buffer; headers acknowledge it once Receive has taken it.
    if (receiveBuffer_.count(id))
        return false;
    const uint32_t order = ExtendSeq16(Read16(record + 2), nextOrderToDeliver_);
    if (!AcceptOutOfOrder(id, order, messageLength)) {
        refused = true;
        return false;
    }
    ReceivedEntry entry;
    entry.id = id;
    entry.order = order;
    entry.message.assign(message, message + messageLength);
    bufferedBytes_ += uint32_t(messageLength);
    receiveBuffer_.emplace(id, std::move(entry));
    return true;
}

bool FlimbsPseudoTcp::AcceptOutOfOrder(uint32_t id, uint32_t order, int length) const
{
    if (bufferedBytes_ + uint32_t(length) <= kMaxBufferedBytes)
        return true;
    // Beyond the limit only the record that unblocks delivery is taken: it comes before
    // everything buffered and carries the next order number. Any excess drains as the
    // application receives it.
    if (bufferedBytes_ > 2 * kMaxBufferedBytes || order != nextOrderToDeliver_)
        return false;
    // The signed difference keeps the comparison right when ids wrap.
    return receiveBuffer_.empty() || int32_t(id - receiveBuffer_.begin()->first) < 0;
}

// Releases every message the named datagram carried. One sent in datagrams 7 and 9 is released by
// the first acknowledgement of either, so the other may find its id gone from the queue.
void FlimbsPseudoTcp::HandleAckMessage(uint16_t datagramNumber)
{
    const uint32_t number = ExtendSeq16(datagramNumber, nextDatagram_);
    auto found = inFlight_.find(number);
    // Not tracked, or acknowledged before.
    if (found == inFlight_.end())
        return;
    for (uint32_t id : found->second.ids) {
        auto queued = sendQueue_.find(id);
        if (queued != sendQueue_.end())
            Release(queued);
    }
    inFlight_.erase(found);
    // An answering side connects on the peer's echo of its secret instead.
    if (state_ == kConnecting && !awaitingEcho_) {
        state_ = kConnected;
        connectedPending_ = true;
    }
}

// Releases messages up to and including the acknowledged id: with 10, 11 and 13 queued, 12
// releases the first two.
void FlimbsPseudoTcp::HandleCumulativeAck(uint16_t cumulative)
{
    for (auto it = sendQueue_.begin(); it != sendQueue_.end();) {
        const uint32_t acknowledged = ExtendSeq16(cumulative, it->first);
        if (int32_t(it->first - acknowledged) > 0)
            break;
        Release(it++);
    }
    // Forgets the oldest datagrams whose messages have all been released, so those whose own
    // acknowledgement was lost do not pile up. It stops at the first one still needed.
    for (auto it = inFlight_.begin(); it != inFlight_.end();) {
        const auto& ids = it->second.ids;
        const bool stillQueued =
            std::any_of(ids.begin(), ids.end(), [this](uint32_t id) { return sendQueue_.count(id) != 0; });
        if (stillQueued)
            break;
        it = inFlight_.erase(it);
    }
}

void FlimbsPseudoTcp::UpdateTiming(uint16_t sendTime, uint16_t echoedTime)
{
    const uint32_t now = clock_();
    // Zero means the peer had no stamp to return. The measured round trip includes the time the
    // peer held the stamp before sending.
    if (echoedTime != 0) {
        const uint32_t widened = ExtendSeq16(echoedTime, (now + 5) / 10);
        const uint32_t echoedMs = widened * 10;
        // Stamps are rounded to 10 ms, so an echo may read up to one step ahead of now (a
        // round trip of nothing); one further ahead is garbled or forged and says nothing of
        // the round trip.
        if (echoedMs <= now + 10) {
            ++rttCount_;
            rttSum_ += now > echoedMs ? now - echoedMs : 0;
            smoothedRtt_ = std::max(rttSum_ / rttCount_, 50u);
            // Halving both keeps the average and lets newer samples weigh more: 20 samples
            // totalling 2000 ms become 10 totalling 1000. The average in use is not let below 50
            // ms.
            if (rttCount_ >= 20) {
                rttSum_ /= 2;
                rttCount_ /= 2;
            }
        }
    }
    // Taken modulo 65536, so 5 after 65530 is 11 steps later and counts as newer, while the stamp
    // of a late datagram does not replace a newer one.
    const uint16_t later = uint16_t(sendTime - peerSendTime_);
    if (!havePeerSendTime_ || (later >= 1 && later <= 32767)) {
        peerSendTime_ = sendTime;
        havePeerSendTime_ = true;
    }
}
