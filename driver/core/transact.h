// One exchange of the CommandFrame for a reply, over the link chosen at open.
#pragma once

namespace tamrisk {

constexpr int kBaud = 9600;
constexpr int kChannelLimit = 4106;  // read and write limits of the serial channel

// Sends the frame's first send_len bytes and receives reply_len bytes into the ReplyBuffer.
// Returns the reply's first byte (33 for the register read), or a result code.
// *replied (when given) tells whether the reply came: false when the exchange failed on the link,
// so that a caller can tell a failure from a status byte of the same value.
int Transact(int send_len, int reply_len, int timeout_s, bool cts_flow, bool close_after,
             bool* replied = nullptr);

// Result code of a channel code (also used for the fiscal library's failures); traced when on.
int MapChannelError(int channel_code);

// Takes the serial channel's pending code and maps it.
int MapSerialError();

}  // namespace tamrisk
