# The status exchange as a point-of-sale developer without a driver would write it with pyserial:
# open, configure 9600 8N1, reset both buffers, write the 4-byte status frame, read one byte, close.
# The bare exchange (bare_exchange.cpp, through ctypes) takes turns with it in blocks, so that both
# see the same moments of a shared machine's load.
# Usage: pyserial_exchange.py DEVICE N [BARE_LIBRARY]
#   prints "us <pyserial, mean microseconds per exchange>" and, with the library, "bare_us <the
#   bare exchange>"; without it only pyserial runs (to count its system calls)
import ctypes
import sys
import time

import serial

BLOCK = 25


def exchange(device):
    port = serial.Serial(device, 9600, bytesize=8, parity="N", stopbits=1, timeout=2)
    port.reset_input_buffer()
    port.reset_output_buffer()
    port.write(b"\x1bf00")
    status = port.read(1)
    port.close()
    return status == b"!"


def main():
    device, n = sys.argv[1], int(sys.argv[2])
    bare = None
    if len(sys.argv) > 3:
        bare = ctypes.CDLL(sys.argv[3]).tamrisk_bench_bare_exchange
        bare.argtypes = [ctypes.c_char_p]
        bare.restype = ctypes.c_int
        bare(device.encode())
    device_bytes = device.encode()
    exchange(device)  # warm-up
    failures = 0
    seconds = [0.0, 0.0]
    done = 0
    while done < n:
        count = min(BLOCK, n - done)
        start = time.perf_counter()
        for _ in range(count):
            failures += 0 if exchange(device) else 1
        seconds[0] += time.perf_counter() - start
        if bare is not None:
            start = time.perf_counter()
            for _ in range(count):
                failures += 0 if bare(device_bytes) == 1 else 1
            seconds[1] += time.perf_counter() - start
        done += count
    print("us %.3f" % (seconds[0] * 1e6 / n))
    if bare is not None:
        print("bare_us %.3f" % (seconds[1] * 1e6 / n))
    print("failures %d" % failures)
    return 0 if failures == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
