/*
 * Drives the board as a state machine that moves one step per SendOutputs call, so the caller's
 * loop never blocks waiting for a reply. From Init or an error state it resets the line and asks
 * for an address; from Idle it requests the switches; in Recv it collects bytes until a frame is
 * whole. A reply leads back to Idle, while a bad frame, a failed write or a long silence leads to
 * an error state, from which the next call starts over.
 */
#include "app/JvsBoard.h"

#include "app/Log.h"
#include "app/StringUtil.h"

namespace {

constexpr uint8_t kSync = 0xE0;
constexpr uint8_t kEscape = 0xD0;
constexpr uint8_t kBroadcast = 0xFF;
constexpr uint8_t kHost = 0x00;
// The longest frame has 257 body bytes, each possibly escaped into two, plus the sync: 515 bytes,
// which fits below this cap.
constexpr size_t kMaxBuffered = 1024;

} // namespace

const char* JvsStateName(int state)
{
    switch (state) {
    case JvsBoard::ErrorSendOver: return "ErrorSendOver";
    case JvsBoard::ErrorConnect: return "ErrorConnect";
    case JvsBoard::ErrorNodeOver: return "ErrorNodeOver";
    case JvsBoard::Error: return "Error";
    case JvsBoard::Init: return "Init";
    case JvsBoard::Idle: return "Idle";
    case JvsBoard::Send: return "Send";
    case JvsBoard::Recv: return "Recv";
    default: return "Unknown";
    }
}

std::string JvsNodeText(const JvsNode* node)
{
    if (!node)
        return "Invalid Node";
    return StringPrintf("Node = %d\nSwitches = 0x%02X%02X\n", node->number, node->switches[0], node->switches[1]);
}

void JvsPassLog::Pass(JvsBoard& board)
{
    // lastState_ stays Idle while Send and Recv are being skipped, so the return to Idle is not
    // logged again either.
    const int state = board.State();
    // A working board goes Idle, Send, Recv, Idle... once per exchange: that is its Idle.
    const bool exchanging =
        logged_ && lastState_ == JvsBoard::Idle && (state == JvsBoard::Send || state == JvsBoard::Recv);
    const bool changed = !exchanging && (!logged_ || state != lastState_);
    if (changed) {
        logged_ = true;
        lastState_ = state;
        WriteLog("JVS STATE = %s\n", JvsStateName(state));
        if (state == JvsBoard::Idle)
            WriteLog("JVS IDLE!\n");
    }
    // This must come before SendOutputs, which sets the input count back to 0 when it sends the
    // next request.
    if (state == JvsBoard::Idle && board.InputCount() > 0) {
        const std::string node = JvsNodeText(board.Node(1));
        if (node != lastNode_) {
            lastNode_ = node;
            WriteLog("Taito Data Ready2\n");
            WriteLog("%s", node.c_str());
        }
    }
    board.SendOutputs();
}

bool JvsBoard::Open(const std::string& device)
{
    state_ = port_.Open(device, 115200) ? Init : ErrorConnect;
    return state_ == Init;
}

// The pointer leads into the board itself, so later replies change what it shows. It is null from
// a line reset until the node has answered its address.
const JvsNode* JvsBoard::Node(int number) const
{
    return nodePresent_ && number == node_.number ? &node_ : nullptr;
}

// The sum covers node, length and data before escaping, modulo 256, and leaves out the sync. The
// switch request for node 1 goes out as E0 01 04 20 01 01 27, since 01+04+20+01+01 is 27 in hex.
void JvsBoard::SendFrame(uint8_t node, const std::vector<uint8_t>& data)
{
    std::vector<uint8_t> frame{kSync};
    uint8_t sum = 0;
    auto put = [&](uint8_t byte) {
        sum = static_cast<uint8_t>(sum + byte);
        if (byte == kSync || byte == kEscape) {
            frame.push_back(kEscape);
            frame.push_back(static_cast<uint8_t>(byte - 1));
        } else {
            frame.push_back(byte);
        }
    };
    put(node);
    // The length counts the sum byte as well and must fit in one byte, so data may hold at most
    // 254 bytes.
    put(static_cast<uint8_t>(data.size() + 1));
    for (uint8_t byte : data)
        put(byte);
    const uint8_t total = sum;
    if (total == kSync || total == kEscape) {
        frame.push_back(kEscape);
        frame.push_back(static_cast<uint8_t>(total - 1));
    } else {
        frame.push_back(total);
    }
    state_ = Send;
    state_ = port_.Write(frame.data(), frame.size()) ? Recv : ErrorSendOver;
    waitedPasses_ = 0;
}

// Takes one whole frame addressed to the host out of the received bytes.
bool JvsBoard::ReadReply(std::vector<uint8_t>& data)
{
    uint8_t chunk[256];
    for (;;) {
        const long got = port_.Read(chunk, sizeof chunk);
        if (got <= 0)
            break;
        received_.insert(received_.end(), chunk, chunk + got);
    }
    if (received_.size() > kMaxBuffered)
        received_.clear();
    for (;;) {
        size_t start = 0;
        while (start < received_.size() && received_[start] != kSync)
            ++start;
        received_.erase(received_.begin(), received_.begin() + static_cast<long>(start));
        if (received_.empty())
            return false;
        // The body is decoded anew from the sync on each call; nothing is erased while the frame
        // is incomplete, even when the bytes end right after an escape.
        std::vector<uint8_t> body;
        size_t i = 1;
        for (; i < received_.size(); ++i) {
            uint8_t byte = received_[i];
            // Escaping keeps a bare sync out of the body, so one here means that another frame has
            // begun.
            if (byte == kSync)
                break;
            if (byte == kEscape) {
                if (++i >= received_.size())
                    return false;
                byte = static_cast<uint8_t>(received_[i] + 1);
            }
            body.push_back(byte);
            if (body.size() >= 2 && body.size() == static_cast<size_t>(body[1]) + 2u)
                break;
        }
        if (body.size() < 2 || body.size() < static_cast<size_t>(body[1]) + 2u) {
            if (i < received_.size()) { // a new sync cut this frame short
                received_.erase(received_.begin(), received_.begin() + static_cast<long>(i));
                continue;
            }
            return false; // wait for the rest
        }
        // The loop left i on the frame's last raw byte. Bytes after it stay buffered for the next
        // call.
        received_.erase(received_.begin(), received_.begin() + static_cast<long>(i + 1));
        uint8_t sum = 0;
        for (size_t k = 0; k + 1 < body.size(); ++k)
            sum = static_cast<uint8_t>(sum + body[k]);
        // Setting Error lets SendOutputs tell a rejected frame from one still arriving, as both
        // return false.
        if (sum != body.back() || body[0] != kHost) {
            state_ = Error;
            return false;
        }
        data.assign(body.begin() + 2, body.end() - 1);
        return true;
    }
}

void JvsBoard::HandleReply(const std::vector<uint8_t>& data)
{
    // status, then the report of the one command.
    if (data.size() < 2 || data[0] != 0x01 || data[1] != 0x01) {
        state_ = Error;
        return;
    }
    // The address reply needs only the two bytes checked above; a switch report needs two more.
    if (awaitingAddress_) {
        awaitingAddress_ = false;
        nodePresent_ = true;
        node_.number = 1;
        state_ = Idle;
        return;
    }
    if (data.size() < 4) {
        state_ = Error;
        return;
    }
    node_.switches[0] = data[2];
    node_.switches[1] = data[3];
    inputCount_ = 1;
    state_ = Idle;
}

void JvsBoard::SendOutputs()
{
    if (!port_.IsOpen())
        return;
    // A pass that takes in a reply sends nothing, so the caller can see Idle and the new switches
    // before the next request. Silence is counted in passes: the 121st one without a whole frame
    // gives ErrorConnect.
    if (state_ == Recv) {
        std::vector<uint8_t> reply;
        if (ReadReply(reply))
            HandleReply(reply);
        else if (state_ == Recv && ++waitedPasses_ > kTimeoutPasses)
            state_ = ErrorConnect;
        return;
    }
    if (state_ == Idle) {
        inputCount_ = 0;
        SendFrame(1, {0x20, 0x01, 0x01}); // switches: one player, one byte, after the system byte
        return;
    }
    // Init or any error: reset the line and address the node again.
    nodePresent_ = false;
    inputCount_ = 0;
    // Bytes from before the reset must not be taken for the answer to the address request.
    received_.clear();
    // No reply is awaited between the two broadcasts; only the second is answered. If this write
    // fails, the next pass begins again here.
    SendFrame(kBroadcast, {0xF0, 0xD9});
    if (state_ != Recv)
        return;
    awaitingAddress_ = true;
    SendFrame(kBroadcast, {0xF1, 0x01});
}
