// The few socket calls of the simulated printer's TCP line, over BSD sockets
// (posix/net_socket_posix.cpp) or Winsock (win32/net_socket_win32.cpp). Every socket is
// non-blocking.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace ecfsim::net {

using Handle = intptr_t;
constexpr Handle kNoSocket = -1;

enum class ListenResult { kListening, kNotLoopback, kFailed };

// Why a port cannot be listened on when another program (or another ecfsim) has it.
constexpr char kPortTakenText[] = "another program listens on that port";

// Listens on host:port (port 0: one the system picks). Unless any_address, an address that is not
// a loopback one (127.0.0.0/8, ::1) is refused with kNotLoopback and nothing is opened.
// *bound is where it listens, as "127.0.0.1:4001" or "[::1]:4001"; *error says why it failed.
ListenResult Listen(const std::string& host, int port, bool any_address, Handle* listener,
                    std::string* bound, std::string* error);
// A connection waiting on the listener, or kNoSocket; *peer (when not null) is where it comes
// from, as "127.0.0.1:50123".
Handle Accept(Handle listener, std::string* peer = nullptr);
// Waits up to timeout_ms until a (or b, when not kNoSocket) has something to read, or a hang-up.
// False on a timeout; *a_ready and *b_ready say which.
bool WaitReadable(Handle a, Handle b, int timeout_ms, bool* a_ready, bool* b_ready);
// Waits up to timeout_ms until h takes more bytes. False on a timeout.
bool WaitWritable(Handle h, int timeout_ms);
constexpr long kWouldBlock = -1;
constexpr long kFailed = -2;
// Bytes read (> 0), 0 when the other end closed, kWouldBlock or kFailed.
long Receive(Handle h, void* data, size_t size);
// Bytes sent (>= 0), kWouldBlock or kFailed. Never raises SIGPIPE.
long Send(Handle h, const void* data, size_t size);
// Sends a short text and ends the stream from this end, as close together as the system allows
// (one segment on Linux), so that the other end reads the text and the end at once.
void SendAndEnd(Handle h, const void* data, size_t size);
void Close(Handle h);

}  // namespace ecfsim::net
