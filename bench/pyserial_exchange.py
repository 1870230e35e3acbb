# The status exchange as a point-of-sale developer without a driver would write it with pyserial:
# open, configure 9600 8N1, reset both buffers, write the 4-byte status frame, read one byte, close.
# Usage: pyserial_exchange.py DEVICE N    prints "us <mean microseconds per exchange>"
import sys
import time

import serial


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
    exchange(device)  # warm-up
    failures = 0
    start = time.perf_counter()
    for _ in range(n):
        if not exchange(device):
            failures += 1
    elapsed = time.perf_counter() - start
    print("us %.3f" % (elapsed * 1e6 / n))
    print("failures %d" % failures)
    return 0 if failures == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
